// libFuzzer target: TTavPOP reading whatever a hostile server sends. The
// input is the server's whole side of the conversation; its first byte sets
// the size of the pieces it arrives in. The client runs a full check and a
// deletion over it and must neither crash nor loop, whatever connection
// security is chosen.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "mail/tav_msg.hpp"
#include "platform/event_pump.hpp"
#include "platform/scripted_prompt.hpp"
#include "pop3/tav_pop.hpp"

namespace {

class StreamTransport final : public orvel::Transport {
  public:
    StreamTransport(std::string data, std::size_t piece) : data_(std::move(data)), piece_(piece) {}
    void SetTimeOut(int) override {}
    void SetWaitHook(WaitHook) override {}
    void SetCAFile(const std::string&) override {}
    orvel::IoResult Connect(const std::string&, uint16_t, bool) override { return {}; }
    orvel::IoResult StartTls(const std::string&) override { return {}; }
    orvel::IoResult Send(std::string_view) override { return {}; }
    orvel::IoResult Receive(char* buffer, std::size_t size) override {
        if (pos_ >= data_.size()) return {0, orvel::socket_error::kClosed};
        const std::size_t n = std::min({size, piece_, data_.size() - pos_});
        std::memcpy(buffer, data_.data() + pos_, n);
        pos_ += n;
        return {n, 0};
    }
    void Close() override {}
    bool IsOpen() const override { return true; }
    bool IsTls() const override { return false; }
    std::string ErrorText() const override { return "end of input"; }

  private:
    std::string data_;
    std::size_t piece_;
    std::size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::size_t piece = 1 + data[0] % 64;
    std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
    orvel::NullEventPump pump;
    orvel::ScriptedPrompt prompt;
    orvel::TTavPOP pop(&pump, &prompt,
                       [&] { return std::make_unique<StreamTransport>(stream, piece); });
    pop.Host = "fuzz.invalid";
    pop.UserId = "u";
    pop.UserPasswd = "p";
    pop.GetUIDLsOnRetrieve = (data[0] & 0x80) != 0;
    // Every way of protecting the connection, STLS included (this transport
    // "starts TLS" at once), so the negotiation is read as hostile too.
    pop.Security = static_cast<orvel::PopSecurity>((data[0] >> 5) & 3);
    // Small limits, so an input reaches them.
    pop.MaxReplySize = 4096;
    pop.KnownUIDLs().Add("known");
    pop.Connect();
    if (pop.Failed() || !pop.Connected() || !pop.Login()) return 0;
    pop.ReadStat();
    if (!pop.Connected()) return 0;
    orvel::TTavMsgList list;
    pop.RetrieveAllMessages(list, 4);
    if (pop.Connected()) pop.DeleteMessage(1, "x");
    pop.Disconnect();
    return 0;
}
