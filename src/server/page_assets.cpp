/*
 * Maps URL paths to the files built into the command and answers each lookup from that map. The
 * assets are views of the embedded bytes, so nothing is copied.
 */
#include "server/page_assets.h"

#include <map>
#include <string>

#include "server/embedded_files.h"

namespace talvik::server {

namespace {

std::string_view ContentTypeOf(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
  };
  for (const auto& [extension, type] : kTypes) {
    if (name.ends_with(extension)) return type;
  }
  // The extension is compared with regard to case, so "LOGO.SVG" ends up here.
  return "application/octet-stream";
}

using AssetMap = std::map<std::string, PageAsset, std::less<>>;

AssetMap BuildAssets() {
  AssetMap assets;
  for (const EmbeddedFile& file : EmbeddedWebFiles()) {
    const std::string_view name(file.name);
    const PageAsset asset{ContentTypeOf(name),
                          std::string_view(reinterpret_cast<const char*>(file.data), file.size)};
    assets.emplace("/" + std::string(name), asset);
    // The page answers at both "/" and "/index.html".
    if (name == "index.html") assets.emplace("/", asset);
  }
  return assets;
}

}  // namespace

const PageAsset* FindPageAsset(std::string_view path) {
  // Built once, on the first call, and constant afterwards, so threads may share it and returned
  // pointers stay valid.
  static const AssetMap assets = BuildAssets();
  const auto found = assets.find(path);
  return found == assets.end() ? nullptr : &found->second;
}

}  // namespace talvik::server
