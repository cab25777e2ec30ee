// A few components looked up in a scene file's text without parsing the whole file.
//
// skimSceneComponents() gives, for each wanted class, the JSON text of the first component of that
// class in the scene's object tree ("objects"; templates are not searched), in the order a
// depth-first walk meets them: an object's components before its children. A class the tree lacks
// gets an empty text. Where keys repeat, the last one counts, as in a parse. Only the structure on
// the walk's way is read: the values it passes over are bracket-matched, not checked, so a scan of
// a large scene costs a fraction of its parse; the scene's own load checks the rest. A structure
// broken where the walk goes (or a tree nested deeper than the JSON readers allow) yields nullopt
// and the place in `error`.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bc {

std::optional<std::vector<std::string>> skimSceneComponents(std::string_view text,
                                                            const std::vector<std::string>& classes,
                                                            std::string& error);

}  // namespace bc
