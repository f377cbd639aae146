// JSON to text for everything the game writes out (state dumps, analytics lines, messages). Texts the
// game holds are bytes: a saved key or text, a log line, may hold invalid UTF-8, on which the JSON
// library's plain dump() throws. Here each invalid byte becomes U+FFFD and the rest is kept.
#pragma once

#include <string>

namespace lh {

template <class Json>
std::string JsonText(const Json& value, int indent = -1) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lh
