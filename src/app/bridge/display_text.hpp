// Message bytes made into text for the screen.
//
// The core keeps a message's text as the bytes it received; only the windows
// decode, and only for showing (files keep the bytes). Decoding tries the
// charset the message declares, then UTF-8, then Windows-1252, the charset
// of most undeclared 8-bit mail. It never fails: a byte no charset can read
// shows as U+FFFD.
#pragma once

#include <QString>
#include <string_view>

namespace orvel::gui {

QString DisplayText(std::string_view bytes, std::string_view declaredCharset = {});

}  // namespace orvel::gui
