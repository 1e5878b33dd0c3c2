"""A PostgreSQL server of its own for a test or a benchmark.

The server's installation (its binaries, libraries and share folder) is
copied into a temporary folder, and `cmake --install --component postgresql`
installs the extension into the copy (DESTDIR), so nothing is written into
the system's folders: a server finds its libraries and extensions relative to
its own binary. initdb makes a cluster in the folder, and pg_ctl runs it on a
Unix socket there, with no TCP port. A server refuses to run as root, so as
root everything of the server runs as the user `postgres` (the one Debian's
package makes), which owns the folder.

The server is stopped and the folder removed when the `with` block ends, and
also by a watchdog process should this process die without ending it (a
timeout's kill)."""

import os
import pwd
import shutil
import signal
import subprocess
import tempfile

SERVER_USER = "postgres"


def pg_config(pg_config_path, item):
    return subprocess.run([pg_config_path, "--" + item], check=True, capture_output=True,
                          text=True).stdout.strip()


class PostgresServer:
    def __init__(self, build_dir, pg_config_path="pg_config", settings=None):
        self.build_dir = os.path.abspath(build_dir)
        self.pg_config = pg_config_path
        self.settings = settings or {}
        self.as_root = os.geteuid() == 0
        self.root = None

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="talvik-pg-")
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()

    def copied(self, folder):
        """Where the temporary folder holds its copy of an installed folder."""
        return self.root + folder

    def _start(self):
        bindir = pg_config(self.pg_config, "bindir")
        libdir = pg_config(self.pg_config, "pkglibdir")
        sharedir = pg_config(self.pg_config, "sharedir")
        # The binaries are copies: a server finds its folders from its own
        # path with symbolic links resolved. Libraries and shared files may
        # be links to the installed ones.
        shutil.copytree(bindir, self.copied(bindir), symlinks=True)
        for folder in (libdir, sharedir):
            shutil.copytree(folder, self.copied(folder), symlinks=True, copy_function=os.symlink)
        subprocess.run(["cmake", "--install", self.build_dir, "--component", "postgresql"],
                       check=True, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, DESTDIR=self.root))
        self.bin = self.copied(bindir)
        self.data = os.path.join(self.root, "data")
        self.log = os.path.join(self.root, "server.log")
        if self.as_root:
            uid = pwd.getpwnam(SERVER_USER).pw_uid
            os.chown(self.root, uid, -1)
            for folder, dirs, files in os.walk(self.root):
                for name in dirs + files:
                    os.lchown(os.path.join(folder, name), uid, -1)
        self._watch()
        self._server(["initdb", "-D", self.data, "-A", "trust", "-U", "postgres", "--no-sync",
                      "-E", "UTF8", "--locale=C"])
        settings = {"listen_addresses": "''", "unix_socket_directories": f"'{self.root}'",
                    "fsync": "off", "synchronous_commit": "off", "full_page_writes": "off"}
        settings.update(self.settings)
        with open(os.path.join(self.data, "postgresql.conf"), "a", encoding="utf-8") as conf:
            for name, value in settings.items():
                conf.write(f"{name} = {value}\n")
        self._server(["pg_ctl", "-D", self.data, "-l", self.log, "-w", "-t", "60", "start"])

    def _server(self, command):
        command = [os.path.join(self.bin, command[0])] + command[1:]
        if self.as_root:
            command = ["runuser", "-u", SERVER_USER, "--"] + command
        result = subprocess.run(command, cwd=self.root, capture_output=True, text=True)
        if result.returncode != 0:
            log = ""
            if os.path.exists(self.log):
                with open(self.log, encoding="utf-8", errors="replace") as text:
                    log = text.read()
            raise RuntimeError(f"{' '.join(command)} failed:\n{result.stdout}{result.stderr}{log}")
        return result

    def _watch(self):
        # A process of its own (its parent exits at once): it outlives this
        # one, ends the server when this one is gone and removes the folder.
        stop = (f"runuser -u {SERVER_USER} -- " if self.as_root else "") + \
            f"'{self.bin}/pg_ctl' -D '{self.data}' -m immediate stop"
        script = (f"while kill -0 {os.getpid()} 2>/dev/null; do sleep 1; done; "
                  f"[ -d '{self.root}' ] && {{ {stop}; rm -rf '{self.root}'; }}")
        subprocess.run(["sh", "-c", "(sh -c \"$0\" >/dev/null 2>&1 </dev/null &)", script],
                       check=True)

    def stop(self):
        if not self.root or not os.path.isdir(self.root):
            return
        if os.path.exists(os.path.join(self.root, "data", "postmaster.pid")):
            try:
                self._server(["pg_ctl", "-D", self.data, "-m", "fast", "-w", "stop"])
            except RuntimeError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)

    def psql(self, sql, check=True, stdin=None, database="postgres"):
        """Runs the script `sql` in psql, then what `stdin` holds (for
        COPY ... FROM STDIN): unaligned, tuples only, fields separated by
        tabs. The result has returncode, stdout and stderr."""
        command = [os.path.join(self.bin, "psql"), "-X", "-q", "-v", "ON_ERROR_STOP=1",
                   "-h", self.root, "-U", "postgres", "-d", database, "-A", "-t", "-F", "\t"]
        script = sql + "\n" + (stdin or "")
        result = subprocess.run(command, input=script, capture_output=True, text=True)
        if check and result.returncode != 0:
            raise RuntimeError(f"psql failed on:\n{sql[:2000]}\n{result.stderr}")
        return result

    def rows(self, sql):
        """The rows of a query, each a list of its fields' text."""
        return [line.split("\t") for line in self.psql(sql).stdout.splitlines() if line]


def _exit_on_signal(signum, frame):
    raise SystemExit(128 + signum)


def stop_on_termination():
    """Makes SIGTERM (a user's, or ctest's) end the process through its
    `with` blocks, so that the server stops."""
    signal.signal(signal.SIGTERM, _exit_on_signal)
