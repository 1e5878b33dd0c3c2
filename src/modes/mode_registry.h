// ModeRegistry: grouping-method name to its mode. Keys are ordered byte by byte,
// which is the order the schema describes the modes in.
#ifndef TALVIK_MODES_MODE_REGISTRY_H_
#define TALVIK_MODES_MODE_REGISTRY_H_

#include <functional>
#include <map>
#include <string>

#include "modes/mode_processor.h"

namespace talvik {

using ModeRegistry = std::map<std::string, IModeProcessor*, std::less<>>;

}  // namespace talvik

#endif  // TALVIK_MODES_MODE_REGISTRY_H_
