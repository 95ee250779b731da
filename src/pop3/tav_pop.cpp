#include "pop3/tav_pop.hpp"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "mail/tav_msg.hpp"
#include "platform/event_pump.hpp"
#include "platform/prompt.hpp"
#include "pop3/pop3_text.hpp"
#include "pop3/reply_reader.hpp"

namespace orvel {

namespace {

constexpr int kDefaultTimeOut = 30000;
// How long Disconnect waits for the server to close after QUIT. Long enough
// for any server that is alive; short enough that a silent one does not hold
// the check after "Skip One".
constexpr int kQuitWaitMs = 5000;

// Shown when the server's UIDL for a number no longer matches the message we
// analysed: something else has changed the mailbox since, and deleting by
// number could now hit a message the user never saw.
const std::string kIdentityWarning =
    "Orvel uses Secure Deletion technologies to serve you!\r"
    "\r"
    "This email does not correspond to Orvel' reference list. \r"
    "Is any other application accessing your mail box at\r"
    "this point? We suggest you close it to avoid damaging\r"
    "your email data. Please let Orvel run the show... ;-)\r"
    "\r"
    "Deletion process aborted" +
    std::string(27, '.');

}  // namespace

class TTavPOP::Impl {
  public:
    Impl(TTavPOP& owner, EventPump* pump, Prompt* prompt, TransportFactory factory)
        : o_(owner), pump_(pump), prompt_(prompt), factory_(std::move(factory)) {
        if (!factory_) factory_ = [] { return MakeSocketTransport(); };
    }

    TTavPOP& o_;
    EventPump* pump_;
    Prompt* prompt_;
    TransportFactory factory_;
    std::unique_ptr<Transport> transport_;
    ReplyReader reader_;
    bool cancellable_ = false;  // a wait may end early on Abort (TOP transfer only)
    bool pipelining_ = false;   // the server said PIPELINING in CAPA
    int prefetched_ = 0;        // message whose UIDL was sent ahead, unread; 0: none
    std::size_t statusBytes_ = 0;

    void Pump() {
        if (pump_) pump_->ProcessEvents();
    }

    int TimeOut() const { return o_.TimeOut > 0 ? o_.TimeOut : kDefaultTimeOut; }

    std::string CAFile() const {
        if (!o_.CAFile.empty()) return o_.CAFile;
        const char* env = std::getenv("ORVEL_CA_FILE");
        return env ? env : "";
    }

    // Closes at once; reports the disconnection when there was a connection.
    void CloseSocket() {
        const bool was = o_.connected_;
        prefetched_ = 0;
        if (transport_) transport_->Close();
        o_.connected_ = false;
        if (was && o_.OnDisconnect) o_.OnDisconnect(o_);
    }

    // The one way a connection ends in failure: a refused command or a
    // socket error. The owner learns of it through OnError.
    void ErrorPath(int error, const std::string& msg) {
        o_.failed_ = true;
        o_.deletedNumbers_.clear();
        CloseSocket();
        if (o_.OnError) o_.OnError(o_, error, msg);
    }

    void SocketError(int error) {
        o_.socketErrorText_ = transport_ ? transport_->ErrorText() : std::string();
        if (o_.socketErrorText_.empty())
            o_.socketErrorText_ = "socket error " + std::to_string(error);
        ErrorPath(error, o_.socketErrorText_);
    }

    // Sends one or more commands in a single write. False when the
    // connection failed (the error path has run).
    bool Send(std::initializer_list<std::string> commands) {
        Pump();
        if (!o_.connected_ || !transport_) return false;
        if (prefetched_ != 0) {
            // An id asked for ahead and no longer wanted: its reply comes
            // first, so take it out of the way.
            prefetched_ = 0;
            if (!ReadReply()) return false;
        }
        for (const auto& c : commands) {
            // A user name or password holding a line break would smuggle a
            // second command (a DELE, say) into the session: refuse it.
            if (c.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
                o_.socketErrorText_ = "refused to send a command that holds a line break";
                ErrorPath(EINVAL, o_.socketErrorText_);
                return false;
            }
        }
        std::string wire;
        for (const auto& c : commands) {
            wire += c;
            wire += "\r\n";
        }
        IoResult r = transport_->Send(wire);
        if (o_.OnSendTextToSocket) {
            for (const auto& c : commands) {
                // The password never leaves the process through the trace.
                o_.OnSendTextToSocket(o_, c.rfind("PASS ", 0) == 0 ? "PASS ****" : c);
            }
        }
        if (!r.ok()) {
            SocketError(r.error);
            return false;
        }
        return true;
    }

    // Waits for one more piece of the reply. False when the connection
    // failed (error path run) or, in a cancellable wait, when Abort came.
    bool Fill() {
        if (reader_.Overlong()) {
            o_.socketErrorText_ = "reply line too long";
            ErrorPath(EMSGSIZE, o_.socketErrorText_);
            return false;
        }
        Pump();
        if (!o_.connected_ || !transport_) return false;
        if (cancellable_ && o_.aborted_) return false;
        IoResult r = reader_.Fill(*transport_);
        if (r.ok()) return true;
        if (r.error == socket_error::kCancelled && o_.aborted_) return false;
        SocketError(r.error);
        return false;
    }

    // Reads one whole status line and judges it: its first four characters
    // are the status, "-ERR" means failure, anything else success.
    bool ReadReply() {
        std::string_view line;
        std::size_t consumed = 0;
        while (!reader_.TakeLine(line, consumed)) {
            if (!Fill()) return false;
        }
        statusBytes_ = consumed;
        o_.replyStatus_ = Trim(line.substr(0, std::min<std::size_t>(4, line.size())));
        o_.replyText_ = line.size() > 4 ? Trim(line.substr(4)) : std::string();
        o_.failed_ = o_.replyStatus_ == "-ERR";
        Trace(line);
        return true;
    }

    void Trace(std::string_view line) {
        if (o_.OnReceiveTextFromSocket) o_.OnReceiveTextFromSocket(o_, std::string(line) + "\r\n");
    }

    // Reads the text lines of a multi-line reply up to the "." line.
    bool ReadLines(StringList& lines) {
        std::string_view line;
        std::size_t consumed = 0;
        for (;;) {
            while (reader_.TakeLine(line, consumed)) {
                Trace(line);
                if (line == ".") return true;
                lines.emplace_back(Unstuffed(line));
            }
            if (!Fill()) return false;
        }
    }

    // After the greeting: CAPA, and STLS when the server offers it on a
    // plain connection. A server that cannot do CAPA is spoken to as before.
    bool Negotiate(const std::string& host) {
        pipelining_ = false;
        if (!Send({"CAPA"}) || !ReadReply()) return false;
        if (o_.failed_) return true;
        StringList caps;
        if (!ReadLines(caps)) return false;
        bool stls = false;
        for (const auto& cap : caps) {
            std::string word = UpperCase(Trim(cap.substr(0, cap.find(' '))));
            if (word == "STLS") stls = true;
            if (word == "PIPELINING") pipelining_ = true;
        }
        if (!stls || transport_->IsTls()) return true;
        if (!Send({"STLS"}) || !ReadReply()) return false;
        if (o_.failed_) {
            // Offered, then refused: going on in plain text would send the
            // password in the clear on a connection meant to be private.
            o_.socketErrorText_ = "the server refused STLS: " + o_.replyText_;
            ErrorPath(socket_error::kTls, o_.socketErrorText_);
            return false;
        }
        reader_.Reset();
        IoResult r = transport_->StartTls(host);
        if (!r.ok()) {
            SocketError(r.error);
            return false;
        }
        // The capabilities may differ once the channel is private.
        pipelining_ = false;
        if (!Send({"CAPA"}) || !ReadReply()) return false;
        if (o_.failed_) return true;
        caps.clear();
        if (!ReadLines(caps)) return false;
        for (const auto& cap : caps) {
            if (EqualsNoCase(Trim(cap.substr(0, cap.find(' '))), "PIPELINING")) pipelining_ = true;
        }
        return true;
    }

    // Fetches the text of one TOP reply after its status line. False on
    // abort or when the connection failed.
    bool ReadTopText(uint64_t size, StringList& lines) {
        uint64_t bytes = statusBytes_;
        uint32_t nextStep = o_.RetrieveProgressStep;
        bool done = false;
        auto take = [&] {
            std::string_view line;
            std::size_t consumed = 0;
            while (reader_.TakeLine(line, consumed)) {
                bytes += consumed;
                Trace(line);
                if (line == ".") {
                    done = true;
                    return;
                }
                lines.emplace_back(Unstuffed(line));
            }
        };
        take();
        while (!done) {
            if (o_.aborted_) return false;
            cancellable_ = true;
            const bool more = Fill();
            cancellable_ = false;
            if (!more) return false;
            if (o_.aborted_) return false;
            take();
            if (size > 0) {
                o_.retrievePercent_ = ProgressPercent(bytes, size);
                if (o_.retrievePercent_ >= nextStep) {
                    if (o_.OnRetrieveProgress) o_.OnRetrieveProgress(o_, o_.retrievePercent_);
                    nextStep += o_.RetrieveProgressStep;
                }
            }
        }
        if (size == 0) o_.retrievePercent_ = 100;
        if (o_.retrievePercent_ < 100 || size == 0) {
            if (o_.OnRetrieveProgress) o_.OnRetrieveProgress(o_, 100);
        }
        return true;
    }
};

TTavPOP::TTavPOP(EventPump* pump, Prompt* prompt, TransportFactory transports)
    : impl_(std::make_unique<Impl>(*this, pump, prompt, std::move(transports))) {}

TTavPOP::~TTavPOP() {
    if (impl_->transport_) impl_->transport_->Close();
}

bool TTavPOP::Secure() const {
    return connected_ && impl_->transport_ && impl_->transport_->IsTls();
}

void TTavPOP::Connect() {
    Impl& d = *impl_;
    if (d.transport_) d.CloseSocket();
    deletedNumbers_.clear();
    msgCount_ = 0;
    const HostPort hp = SplitHostPort(Host, Port);

    failed_ = false;
    socketErrorText_.clear();
    d.reader_.Reset();
    d.prefetched_ = 0;
    d.transport_ = d.factory_();
    d.transport_->SetTimeOut(d.TimeOut());
    d.transport_->SetCAFile(d.CAFile());
    d.transport_->SetWaitHook([&d] {
        d.Pump();
        return !(d.cancellable_ && d.o_.aborted_);
    });
    if (OnLookup && !IsDottedQuad(hp.host)) OnLookup(*this, hp.host);
    if (OnConnecting) OnConnecting(*this, hp.host);

    const bool implicitTls = hp.port == ImplicitTlsPort;
    IoResult r = d.transport_->Connect(hp.host, hp.port, implicitTls);
    if (!r.ok()) {
        socketErrorText_ = d.transport_->ErrorText();
        if (r.error != socket_error::kTls) {
            // Name not found, refused, unreachable: the caller sees Failed.
            d.transport_->Close();
            failed_ = true;
            return;
        }
        // The server answered but could not prove who it is: say why,
        // rather than leaving the user with a bare "connect failed".
        d.SocketError(r.error);
        return;
    }
    connected_ = true;
    if (OnConnect) OnConnect(*this);

    if (!d.ReadReply()) return;
    const std::string greetingStatus = replyStatus_;
    const std::string greetingText = replyText_;
    const bool greetingFailed = failed_;
    if (!greetingFailed) {
        if (!d.Negotiate(hp.host)) return;
        // The caller judges the connection by the greeting.
        replyStatus_ = greetingStatus;
        replyText_ = greetingText;
        failed_ = false;
    }
    loggedIn_ = false;
    aborted_ = false;
}

bool TTavPOP::Login() {
    if (!connected_) throw PopNotConnected("Invalid Op. Not connected.");
    Impl& d = *impl_;
    if (!d.Send({"USER " + UserId}) || !d.ReadReply()) return false;
    if (!failed_) {
        if (!d.Send({"PASS " + UserPasswd}) || !d.ReadReply()) return false;
    }
    if (!failed_) {
        loggedIn_ = true;
        return true;
    }
    d.ErrorPath(pop_error::kLogin, replyText_);
    return false;
}

void TTavPOP::ReadStat() {
    if (!connected_) throw PopNotConnected("Not connected.");
    Impl& d = *impl_;
    if (!d.Send({"STAT"}) || !d.ReadReply()) return;
    if (failed_) {
        d.ErrorPath(pop_error::kStat, replyText_);
        return;
    }
    // More than 65535 messages: the first 65535 are worked on, never a
    // wrapped-around count.
    msgCount_ = static_cast<uint16_t>(std::clamp<int32_t>(ReplyNumber(replyText_, 1, 0), 0, 65535));
    newMsgCount_ = 0;
    lastSupported_ = true;
    if (!d.Send({"LAST"}) || !d.ReadReply()) return;
    if (failed_) {
        lastSupported_ = false;
        return;
    }
    const int32_t seen = ReplyNumber(replyText_, 1, 0);
    newMsgCount_ = static_cast<uint16_t>(std::clamp<int32_t>(msgCount_ - seen, 0, 65535));
}

std::string TTavPOP::GetUIDL(int number) {
    Impl& d = *impl_;
    if (d.prefetched_ == number && connected_) {
        // Asked for together with the previous message's TOP.
        d.prefetched_ = 0;
        if (!d.ReadReply()) return {};
    } else if (!d.Send({"UIDL " + std::to_string(number)}) || !d.ReadReply()) {
        return {};
    }
    if (failed_) {
        d.ErrorPath(pop_error::kStat, replyText_);
        return {};
    }
    return AfterFirstBlank(replyText_);
}

bool TTavPOP::IsKnownUIDL(TTavMsg& message) {
    if (!knownUIDLs_.Contains(message.UIDL)) return false;
    message.Known = true;
    return true;
}

bool TTavPOP::RetrieveMessage(int number, int lines, TTavMsg& message) {
    if (!connected_) throw PopNotConnected("Not connected.");
    Impl& d = *impl_;
    if (OnBeforeRetrieve) OnBeforeRetrieve(*this, static_cast<uint16_t>(number));
    message.MsgNumber = number;
    message.UIDL = GetUIDL(number);
    if (!connected_) return false;
    if (GetUIDLsOnRetrieve && IsKnownUIDL(message)) return false;

    const std::string list = "LIST " + std::to_string(number);
    const std::string top = "TOP " + std::to_string(number) + " " + std::to_string(lines);
    // LIST's outcome never stops the TOP, so a server that pipelines gets
    // both at once: one round trip less per message.
    if (d.pipelining_) {
        // Outside incremental mode the next message's id is wanted whatever
        // this one holds, so it travels with this TOP: one round trip per
        // message.
        const int next = number + 1;
        const std::string nextKey = std::to_string(next);
        const bool ahead = !GetUIDLsOnRetrieve && next <= msgCount_ &&
                           std::find(deletedNumbers_.begin(), deletedNumbers_.end(), nextKey) ==
                               deletedNumbers_.end();
        if (ahead) {
            if (!d.Send({list, top, "UIDL " + nextKey})) return false;
            d.prefetched_ = next;
        } else if (!d.Send({list, top})) {
            return false;
        }
    } else if (!d.Send({list})) {
        return false;
    }
    if (!d.ReadReply()) return false;
    // A failed LIST is no error: the size is then 100, or the error text's
    // second word when that is a number.
    const int32_t size = ReplyNumber(replyText_, 2, 100);
    if (!d.pipelining_ && !d.Send({top})) return false;
    if (!d.ReadReply()) return false;
    if (failed_) {
        d.ErrorPath(pop_error::kTop, replyText_);
        return false;
    }

    StringList text;
    if (!d.ReadTopText(size > 0 ? static_cast<uint64_t>(size) : 0, text)) return false;
    message.SetRawMail(std::move(text));
    message.Size = size;
    if (OnAfterRetrieve) OnAfterRetrieve(*this);
    return true;
}

int TTavPOP::RetrieveAllMessages(TTavMsgList& list, int lines) {
    list.Clear();
    int offered = 0;
    for (int number = 1; number <= msgCount_; ++number) {
        if (!connected_) break;
        const std::string key = std::to_string(number);
        if (std::find(deletedNumbers_.begin(), deletedNumbers_.end(), key) !=
            deletedNumbers_.end()) {
            continue;
        }
        auto message = std::make_unique<TTavMsg>(impl_->prompt_);
        RetrieveMessage(number, lines, *message);
        if (GetUIDLsOnRetrieve && OnIncrementalStep) OnIncrementalStep(*this);
        if (aborted_) break;
        // A fetch that ended the connection leaves nothing to list.
        if (!connected_) break;
        list.Add(std::move(message));
        ++offered;
    }
    return offered;
}

void TTavPOP::DeleteMessage(int number, const std::string& expectedUIDL) {
    if (!connected_) throw PopNotConnected("Not connected.");
    Impl& d = *impl_;
    d.Pump();
    if (aborted_) return;

    std::string current;
    if (d.Send({"UIDL " + std::to_string(number)}) && d.ReadReply()) {
        if (failed_) {
            d.ErrorPath(pop_error::kStat, replyText_);
        } else {
            current = AfterFirstBlank(replyText_);
        }
    }
    // An empty id proves nothing about which message a number designates.
    if (current.empty() || current != expectedUIDL) {
        if (d.prompt_) d.prompt_->Message(kIdentityWarning);
        aborted_ = true;
        return;
    }
    if (!connected_) return;
    if (!d.Send({"DELE " + std::to_string(number)}) || !d.ReadReply()) return;
    if (failed_) {
        d.ErrorPath(pop_error::kDele, replyText_);
        return;
    }
    deletedNumbers_.push_back(std::to_string(number));
    if (msgCount_ > 0) --msgCount_;
    if (OnDelete) OnDelete(*this, static_cast<uint16_t>(number));
}

bool TTavPOP::Disconnect() {
    if (!connected_) return false;
    Impl& d = *impl_;
    if (d.transport_) {
        (void)d.transport_->Send("QUIT\r\n");
        if (OnSendTextToSocket) OnSendTextToSocket(*this, "QUIT");
        d.transport_->Finish(std::min(d.TimeOut(), kQuitWaitMs));
    }
    deletedNumbers_.clear();
    connected_ = false;
    if (OnDisconnect) OnDisconnect(*this);
    d.Pump();
    return true;  // TODO(pop3): read QUIT's reply
}

}  // namespace orvel
