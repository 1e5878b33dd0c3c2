// Test helper: a temporary tariff set written from bodies given in the test,
// the manifest's checksums worked out, so that a test states only the rows it
// is about. The folder is removed with the object.
//
//   TariffBodies bodies;
//   bodies.prices += "FF26B,elective,2021-04-01,2022-03-31,1200.00,5,250.00,,\n";
//   TariffFolder folder(bodies);
//   auto set = TariffSet::load(folder.path(), faults);
#ifndef TALVIK_TESTS_HOST_PRICING_TARIFF_FOLDER_H_
#define TALVIK_TESTS_HOST_PRICING_TARIFF_FOLDER_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "host/pricing/file_checksum.h"

namespace talvik::host::test {

// The files of a set, each with its header line; the manifest's File rows are
// added by TariffFolder.
struct TariffBodies {
  std::string manifest =
      "Key,Value,Checksum\nName,Test tariffs,\nCurrency,XTS,\nDecimals,2,\nRounding,half-up,\n";
  std::string settings =
      "Mode,Setting,Item,Values\n"
      "APC,day-case,CLASSPAT,2\n"
      "APC,day-case,ADMIMETH,1*\n"
      "APC,elective,CLASSPAT,1\n"
      "APC,elective,ADMIMETH,1*\n"
      "APC,non-elective,ADMIMETH,2*;3*\n"
      "ACC,critical-care,,\n"
      "PCC,critical-care,,\n"
      "NAC,outpatient,,\n";
  std::string prices =
      "HRG,Setting,ValidFrom,ValidTo,Base,TrimDays,PerDay,ShortStayDays,ShortStayPrice\n";
  std::string unbundled = "HRG,ValidFrom,ValidTo,UnitPrice\n";
  std::string factors = "Provider,ValidFrom,ValidTo,Factor\n";
};

class TariffFolder {
 public:
  explicit TariffFolder(const TariffBodies& bodies) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvik-tariffs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::string manifest = bodies.manifest;
    for (const auto& [name, body] :
         {std::pair<const char*, const std::string*>{"settings.csv", &bodies.settings},
          {"prices.csv", &bodies.prices},
          {"unbundled.csv", &bodies.unbundled},
          {"factors.csv", &bodies.factors}}) {
      write(name, *body);
      manifest += std::string("File,") + name + "," + FileChecksum(*body) + "\n";
    }
    write("manifest.csv", manifest);
  }
  ~TariffFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TariffFolder(const TariffFolder&) = delete;
  TariffFolder& operator=(const TariffFolder&) = delete;

  std::string path() const { return path_.string(); }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

  // Replaces a file as it stands, its checksum in the manifest left as it was.
  void write(const std::string& name, const std::string& text) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + name);
  }

 private:
  std::filesystem::path path_;
};

}  // namespace talvik::host::test

#endif  // TALVIK_TESTS_HOST_PRICING_TARIFF_FOLDER_H_
