"""Every host groups the examples alike: `talvik group`, a C program linking
the installed plug-in (built with pkg-config), the Python package,
`talvik serve` over HTTP on loopback and the PostgreSQL extension give each
example request the same response, compared as parsed JSON.

Usage: cross_host_test.py --build BUILD_DIR [--pg-config PG_CONFIG]"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from postgresql_server import PostgresServer, stop_on_termination  # noqa: E402
from records import copy_text, example_requests  # noqa: E402

OPTIONS = None

# Groups each line of its input with the installed plug-in, growing the
# buffer when a response does not fit.
C_HOST = r"""
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <talvik/talvik.h>

int main(int argc, char** argv) {
  static char line[1 << 20];
  unsigned size = 256;
  char* response = malloc(size);
  if (argc != 2 || !response || !CS_Prepare(argv[1])) return 2;
  while (fgets(line, sizeof line, stdin)) {
    line[strcspn(line, "\n")] = '\0';
    unsigned count;
    /* A count of at least the size is the full length of a response cut short. */
    while ((count = CS_Process(0, line, response, size)) >= size) {
      size = count + 1;
      response = realloc(response, size);
      if (!response) return 3;
    }
    if (count == 0) return 4;
    puts(response);
  }
  return 0;
}
"""


def lines_of(output):
    return [json.loads(line) for line in output.splitlines() if line.strip()]


def run(command, lines, **options):
    result = subprocess.run(command, input="".join(line + "\n" for line in lines),
                            capture_output=True, text=True, **options)
    if result.returncode not in (0, 1):
        raise RuntimeError(f"{command[0]} failed ({result.returncode}): {result.stderr}")
    return lines_of(result.stdout)


def through_the_command(lines):
    return run([os.path.join(OPTIONS.build, "talvik"), "group", "-q"], lines)


def through_the_c_exports(lines, work):
    prefix = os.path.join(work, "prefix")
    subprocess.run(["cmake", "--install", OPTIONS.build, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL)
    pc, = [os.path.join(folder, name) for folder, _, names in os.walk(prefix) for name in names
           if name == "talvik.pc"]
    environment = dict(os.environ, PKG_CONFIG_PATH=os.path.dirname(pc))

    def variable(name):
        return subprocess.run(["pkg-config", f"--variable={name}", "talvik"], env=environment,
                              check=True, capture_output=True, text=True).stdout.strip()
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "talvik"], env=environment,
                           check=True, capture_output=True, text=True).stdout.split()
    source, host = os.path.join(work, "host.c"), os.path.join(work, "host")
    with open(source, "w", encoding="utf-8") as text:
        text.write(C_HOST)
    subprocess.run(["cc", "-std=c11", "-Wall", "-Wextra", "-Werror", "-o", host, source, *flags,
                    f"-Wl,-rpath,{variable('libdir')}"], check=True)
    return run([host, variable("tablesdir")], lines)


def through_python(lines):
    script = ("import sys, talvik\n"
              "grouper = talvik.Grouper()\n"
              "for line in sys.stdin:\n"
              "    print(grouper.group_json(line.rstrip('\\n')))\n")
    return run([OPTIONS.python, "-c", script], lines,
               env=dict(os.environ, PYTHONPATH=os.path.join(OPTIONS.build, "python")))


def through_the_server(lines, work):
    log_path = os.path.join(work, "serve.log")
    with open(log_path, "w", encoding="utf-8") as log:
        server = subprocess.Popen([os.path.join(OPTIONS.build, "talvik"), "serve", "--port", "0"],
                                  stdout=log, stderr=subprocess.STDOUT)
    try:
        url = None
        for _ in range(200):
            with open(log_path, encoding="utf-8") as log:
                found = re.search(r"http://\S+", log.read())
            if found or server.poll() is not None:
                url = found and found.group(0).rstrip("/")
                break
            time.sleep(0.05)
        if not url:
            raise RuntimeError("talvik serve did not start")
        responses = []
        for line in lines:
            request = urllib.request.Request(url + "/api/group", data=line.encode(),
                                             headers={"Content-Type": "application/json"})
            with urllib.request.urlopen(request, timeout=30) as answer:
                responses.append(json.loads(answer.read()))
        return responses
    finally:
        server.terminate()
        server.wait(timeout=30)


def through_postgresql(lines):
    with PostgresServer(OPTIONS.build, OPTIONS.pg_config) as server:
        grouped = server.rows(
            "CREATE EXTENSION talvik; CREATE TABLE requests (n integer, request jsonb);"
            "COPY requests FROM STDIN;\n" +
            "".join(f"{n}\t{copy_text(line)}\n" for n, line in enumerate(lines)) + "\\.\n"
            "SELECT talvik.group(request) FROM requests ORDER BY n")
    return [json.loads(response) for response, in grouped]


class CrossHostTest(unittest.TestCase):
    def test_every_host_gives_every_example_the_same_response(self):
        lines = [text for _, text in example_requests()]
        expected = through_the_command(lines)
        self.assertEqual(len(expected), len(lines))
        with tempfile.TemporaryDirectory() as work:
            hosts = {
                "the C exports": through_the_c_exports(lines, work),
                "Python": through_python(lines),
                "talvik serve": through_the_server(lines, work),
                "PostgreSQL": through_postgresql(lines),
            }
        for host, responses in hosts.items():
            self.assertEqual(len(responses), len(lines), host)
            for line, response, command in zip(lines, responses, expected):
                self.assertEqual(response, command, f"{host}: {line}")


def main():
    global OPTIONS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--pg-config", default="pg_config")
    parser.add_argument("--python", default=sys.executable)
    OPTIONS, rest = parser.parse_known_args()
    OPTIONS.build = os.path.abspath(OPTIONS.build)
    stop_on_termination()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
