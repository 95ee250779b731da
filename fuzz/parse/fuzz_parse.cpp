// Any bytes as a fetched message: the header parser, the MIME decoder, the
// link scan and the HTML converter must neither crash nor hang.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/text.hpp"
#include "mail/html_to_text.hpp"
#include "mail/tav_msg.hpp"
#include "platform/scripted_prompt.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    orvel::ScriptedPrompt prompt;
    orvel::TTavMsg msg(&prompt);
    msg.SetRawMail(orvel::SplitLines(bytes));
    // The analysis reads the first attachment's HTML as text next.
    if (!msg.Attachments.Empty() && orvel::ContainsNoCase(msg.Attachments[0].FileName, ".htm"))
        (void)orvel::ConvertHtmlToText(msg.Attachments[0].Body);
    return 0;
}
