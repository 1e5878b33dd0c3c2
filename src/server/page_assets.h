// PageAssets: what the grouping page is made of, as the server hands it out.
// Only the files built into the command are ever served; a URL path is looked
// up among their names and never reaches the file system.
#ifndef TALVIK_SERVER_PAGE_ASSETS_H_
#define TALVIK_SERVER_PAGE_ASSETS_H_

#include <string_view>

namespace talvik::server {

struct PageAsset {
  std::string_view contentType;
  std::string_view bytes;
};

// The asset served at a URL path ("/" is the page itself, "/app.js" the file
// app.js), or null when there is none.
const PageAsset* FindPageAsset(std::string_view path);

}  // namespace talvik::server

#endif  // TALVIK_SERVER_PAGE_ASSETS_H_
