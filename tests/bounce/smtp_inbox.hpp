// The private SMTP servers as the tests see them: their addresses from the
// file CTest names in $ORVEL_SMTP_ENV, and what they received.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/server_env.hpp"

namespace orvel::test {

// "PLAIN", "INBOX", "CA_FILE" ...; empty when the servers were not started.
inline std::map<std::string, std::string> SmtpServerEnv() { return ServerEnv("ORVEL_SMTP_ENV"); }

// Every message the servers took for `rcpt`, in arrival order: the envelope
// lines the server writes first, then the bytes as received.
inline std::vector<std::string> ReceivedFor(const std::string& inbox, const std::string& rcpt) {
    namespace fs = std::filesystem;
    std::vector<std::pair<int, std::string>> found;
    for (const auto& e : fs::directory_iterator(inbox)) {
        if (e.path().extension() != ".eml") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        if (text.str().find("RCPT TO:<" + rcpt + ">\n") != std::string::npos)
            found.emplace_back(std::stoi(e.path().stem().string()), text.str());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

}  // namespace orvel::test
