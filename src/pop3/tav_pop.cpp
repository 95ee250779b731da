#include "pop3/tav_pop.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <optional>
#include <unordered_map>
#include <utility>

#include "mail/tav_msg.hpp"
#include "platform/event_pump.hpp"
#include "platform/prompt.hpp"
#include "pop3/pop3_text.hpp"
#include "pop3/reply_reader.hpp"

namespace orvel {

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// How long Disconnect waits for the server to close after QUIT's answer.
// Long enough for any server that is alive; short enough that a silent one
// does not hold the check after "Skip One".
constexpr int kQuitWaitMs = 5000;
// The POP3 port, which implicit TLS never uses unless told so.
constexpr uint16_t kPlainPort = 110;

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

template <typename T>
T OrDefault(T value, T fallback) {
    return value > 0 ? value : fallback;
}

// "120 s" for whole seconds, "250 ms" otherwise.
std::string DurationText(int milliseconds) {
    if (milliseconds % 1000 == 0) return std::to_string(milliseconds / 1000) + " s";
    return std::to_string(milliseconds) + " ms";
}

// "8 MiB" for whole mebibytes, "5000 bytes" otherwise.
std::string SizeText(int64_t bytes) {
    constexpr int64_t kMiB = 1024 * 1024;
    if (bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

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
    std::string host_;          // the host of this connection, without port
    bool cancellable_ = false;  // a wait may end early on Abort (TOP transfer only)
    bool pipelining_ = false;   // the server said PIPELINING in CAPA
    StringList outgoing_;       // commands queued, written before the next wait
    // A command whose reply nobody has read yet, oldest first. Whoever sends
    // a command without reading its reply at once records it here, so the
    // replies are always read in step with the commands.
    struct InFlight {
        enum class Kind { Uidl, List, Top, Dele } kind;
        int number;
    };
    std::deque<InFlight> inFlight_;
    bool textUnread_ = false;  // the rest of a text cut short by Abort comes first
    // The pipelined check: ids read ahead of their message, the next number
    // whose id may be asked, the message being fetched and how many were
    // started (the window grows by one with each, to kPipelineWindow: a
    // server that fails at once has little in flight).
    struct IdReply {
        bool ok;
        std::string text;
    };
    std::deque<IdReply> ids_;
    int nextId_ = 1;
    int current_ = 1;
    int started_ = 0;
    int lines_ = 0;
    // The pipelined deletion: the session's UIDL listing, by message number.
    std::optional<std::unordered_map<int, std::string>> listing_;
    int64_t replyBytes_ = 0;        // bytes of the reply being read, taken so far
    Clock::time_point replyEnd_;    // when the reply being read must be complete
    Clock::time_point sessionEnd_;  // when the connection must be done
    bool limitBinds_ = false;       // the wait armed last ends at a time limit
    bool quitting_ = false;         // Disconnect reports failures by its result

    void Pump() {
        if (pump_) pump_->ProcessEvents();
    }

    int TimeOut() const { return OrDefault(o_.TimeOut, kDefaultTimeOut); }
    int64_t MaxReplySize() const { return OrDefault(o_.MaxReplySize, kDefaultMaxReplySize); }
    int ReplyTimeLimit() const { return OrDefault(o_.ReplyTimeLimit, kDefaultReplyTimeLimit); }
    int SessionTimeLimit() const {
        return OrDefault(o_.SessionTimeLimit, kDefaultSessionTimeLimit);
    }

    std::string CAFile() const {
        if (!o_.CAFile.empty()) return o_.CAFile;
        const char* env = std::getenv("ORVEL_CA_FILE");
        return env ? env : "";
    }

    // The one rule for plain text: only when the user chose it, or, without
    // a choice, for a server on this machine, where nothing crosses a network.
    bool ClearTextAllowed() const {
        return o_.Security == PopSecurity::None ||
               (o_.Security == PopSecurity::Auto && IsLoopbackHost(host_));
    }

    // Closes at once; reports the disconnection when there was a connection,
    // and every DELE still in flight as not accepted.
    void CloseSocket() {
        const bool was = o_.connected_;
        const std::deque<InFlight> lost = std::exchange(inFlight_, {});
        ForgetSession();
        if (transport_) transport_->Close();
        o_.connected_ = false;
        if (was && o_.OnDisconnect) o_.OnDisconnect(o_);
        for (const InFlight& c : lost) {
            if (c.kind == InFlight::Kind::Dele) DeleteAnswered(c.number, false);
        }
    }

    void DeleteAnswered(int number, bool accepted) {
        if (o_.OnDeleteAnswered) o_.OnDeleteAnswered(o_, number, accepted);
    }

    // The server accepted DELE `number`.
    void Deleted(int number) {
        o_.deletedNumbers_.push_back(std::to_string(number));
        if (o_.msgCount_ > 0) --o_.msgCount_;
        if (o_.OnDelete) o_.OnDelete(o_, static_cast<uint16_t>(number));
    }

    bool IsDeleted(int number) const {
        const std::string key = std::to_string(number);
        const StringList& gone = o_.deletedNumbers_;
        return std::find(gone.begin(), gone.end(), key) != gone.end();
    }

    // The identity check: the id the server gives a number now must be the
    // one of the message we analysed. An empty id proves nothing about which
    // message a number designates. A mismatch warns and stops every later
    // deletion on this connection.
    bool SameMessage(const std::string& current, const std::string& expected) {
        if (!current.empty() && current == expected) return true;
        if (prompt_) prompt_->Message(kIdentityWarning);
        o_.aborted_ = true;
        return false;
    }

    // The id of `number` in the session's UIDL listing, taken at the first
    // call; empty when the number is not listed or the listing failed (the
    // error path has then closed the connection).
    std::string ListedId(int number) {
        if (!listing_) {
            if (!Send({"UIDL"}) || !ReadReply()) return {};
            if (o_.failed_) {
                ErrorPath(pop_error::kStat, o_.replyText_);
                return {};
            }
            StringList lines;
            if (!ReadText(lines)) return {};
            listing_.emplace();
            for (const std::string& line : lines) {
                (*listing_)[ReplyNumber(line, 1, 0)] = AfterFirstBlank(line);
            }
        }
        const auto it = listing_->find(number);
        return it == listing_->end() ? std::string() : it->second;
    }

    // Forgets what belonged to the last session.
    void ForgetSession() {
        outgoing_.clear();
        inFlight_.clear();
        ids_.clear();
        textUnread_ = false;
        listing_.reset();
    }

    // ---- The pipelined check

    void BeginWindow(int lines) {
        ids_.clear();
        nextId_ = 1;
        current_ = 1;
        started_ = 0;
        lines_ = lines;
    }

    int Window() const { return std::min(1 + started_, TTavPOP::kPipelineWindow); }

    // Asks the ids of the next messages while fewer than `limit` messages
    // from the current one have commands in flight.
    bool AskIds(int limit) {
        while (nextId_ <= o_.msgCount_ && nextId_ - current_ < limit) {
            if (!IsDeleted(nextId_)) {
                if (!Queue({"UIDL " + std::to_string(nextId_)})) return false;
                inFlight_.push_back({InFlight::Kind::Uidl, nextId_});
            }
            ++nextId_;
        }
        return true;
    }

    // Reads an id asked ahead; a message to fetch gets its LIST and TOP asked
    // at once, and the window moves on. A refused id asks nothing more: its
    // message ends the check.
    bool ReadIdAhead() {
        if (!ReadReply()) return false;
        const int number = inFlight_.front().number;
        inFlight_.pop_front();
        ids_.push_back({!o_.failed_, o_.replyText_});
        if (o_.failed_) return true;
        const bool known =
            o_.GetUIDLsOnRetrieve && o_.knownUIDLs_.Contains(AfterFirstBlank(o_.replyText_));
        if (!known) {
            const std::string n = std::to_string(number);
            if (!Queue({"LIST " + n, "TOP " + n + " " + std::to_string(lines_)})) return false;
            inFlight_.push_back({InFlight::Kind::List, number});
            inFlight_.push_back({InFlight::Kind::Top, number});
        }
        // Out at once: the server works on them while we read what came.
        return AskIds(Window()) && Flush();
    }

    // RetrieveMessage inside the window: the same events, records and errors.
    bool FetchInWindow(int number, TTavMsg& message) {
        current_ = number;
        ++started_;
        if (o_.OnBeforeRetrieve) o_.OnBeforeRetrieve(o_, static_cast<uint16_t>(number));
        message.MsgNumber = number;
        // Its replies may all have come already, so nothing would wait and
        // pump: "Skip One" and "Cancel All" are heard here, once a message.
        Pump();
        if (o_.aborted_ || !o_.connected_) return false;
        if (ids_.empty() && inFlight_.empty()) {
            nextId_ = std::max(nextId_, number);
            if (!AskIds(1)) return false;
        }
        // Nothing of a later message is in flight before its id is read, so
        // the oldest reply is this message's id when none is waiting.
        while (ids_.empty()) {
            if (!ReadIdAhead()) return false;
        }
        const IdReply id = std::move(ids_.front());
        ids_.pop_front();
        if (!id.ok) {
            o_.replyText_ = id.text;
            ErrorPath(pop_error::kStat, id.text);
            return false;
        }
        // The window moves on with every message, so ids keep coming while
        // the texts are read.
        if (!AskIds(Window()) || !Flush()) return false;
        message.UIDL = AfterFirstBlank(id.text);
        if (o_.GetUIDLsOnRetrieve && o_.IsKnownUIDL(message)) return false;
        // Its LIST and TOP went out when its id came; ids asked after them
        // may come first.
        while (!inFlight_.empty() && inFlight_.front().kind == InFlight::Kind::Uidl) {
            if (!ReadIdAhead()) return false;
        }
        if (!ReadReply()) return false;
        inFlight_.pop_front();
        const int32_t size = ListedSize();
        if (!ReadReply()) return false;
        inFlight_.pop_front();
        return JudgeTop(size, message);
    }

    // A failed LIST is no error: the size is then 100, or the error text's
    // second word when that is a number.
    int32_t ListedSize() const { return ReplyNumber(o_.replyText_, 2, 100); }

    // TOP's status line read: its text makes the message's record.
    bool JudgeTop(int32_t size, TTavMsg& message) {
        if (o_.failed_) {
            ErrorPath(pop_error::kTop, o_.replyText_);
            return false;
        }
        StringList text;
        if (!ReadText(text, size > 0 ? static_cast<uint64_t>(size) : 0)) return false;
        message.SetRawMail(std::move(text));
        message.Size = size;
        if (o_.OnAfterRetrieve) o_.OnAfterRetrieve(o_);
        return true;
    }

    // The one way a connection ends in failure: a refused command or a
    // socket error. The owner learns of it through OnError.
    void ErrorPath(int error, const std::string& msg) {
        o_.failed_ = true;
        o_.deletedNumbers_.clear();
        CloseSocket();
        if (!quitting_ && o_.OnError) o_.OnError(o_, error, msg);
    }

    void SocketError(int error) {
        o_.socketErrorText_ = transport_ ? transport_->ErrorText() : std::string();
        if (o_.socketErrorText_.empty())
            o_.socketErrorText_ = "socket error " + std::to_string(error);
        ErrorPath(error, o_.socketErrorText_);
    }

    // The connection cannot be made private as the account demands: it ends
    // before USER, so neither the name nor the password crosses in clear.
    void RefuseClearText(const std::string& why) {
        o_.socketErrorText_ = why + "; the password was not sent";
        ErrorPath(socket_error::kTls, o_.socketErrorText_);
    }

    void TooSlow(bool inReply) {
        if (inReply && replyEnd_ <= sessionEnd_) {
            o_.socketErrorText_ =
                "server too slow: no complete reply within " + DurationText(ReplyTimeLimit());
        } else {
            o_.socketErrorText_ = "server too slow: the connection lasted longer than " +
                                  DurationText(SessionTimeLimit());
        }
        ErrorPath(socket_error::kTimedOut, o_.socketErrorText_);
    }

    // Gives the next wait the time-out, or less when a time limit (of the
    // reply being read, with `inReply`, and of the session) ends sooner.
    // False, with the error path run, when a limit has already passed.
    bool Arm(bool inReply) {
        const auto end = inReply ? std::min(replyEnd_, sessionEnd_) : sessionEnd_;
        const auto left = std::chrono::ceil<Milliseconds>(end - Clock::now()).count();
        if (left <= 0) {
            TooSlow(inReply);
            return false;
        }
        limitBinds_ = left < TimeOut();
        transport_->SetTimeOut(limitBinds_ ? static_cast<int>(left) : TimeOut());
        return true;
    }

    // A wait that ended without data: past a time limit it is the server's
    // slowness, otherwise what the transport says.
    void WaitFailed(int error, bool inReply) {
        if (error == socket_error::kTimedOut && limitBinds_) {
            TooSlow(inReply);
        } else {
            SocketError(error);
        }
    }

    // Before a command: lets the user interface run and takes the replies
    // nobody waits for any more out of the way (an id asked for ahead, the
    // rest of a check cut short). False when the connection is gone.
    bool Ready() {
        Pump();
        if (!o_.connected_ || !transport_) return false;
        return Settle();
    }

    // Reads every reply still in flight: DELEs are answered, the rest
    // dropped. False when the connection failed meanwhile.
    bool Settle() {
        if (textUnread_) {
            textUnread_ = false;
            StartReply();
            StringList dropped;
            if (!ReadText(dropped)) return false;
        }
        while (!inFlight_.empty()) {
            if (!ReadOldest()) return false;
        }
        ids_.clear();
        return o_.connected_;
    }

    // Reads the reply to the oldest command in flight that nobody reads
    // otherwise. False when the connection failed.
    bool ReadOldest() {
        // Taken off only once read: a connection lost on the way answers it
        // with every other DELE in flight.
        if (!ReadReply()) return false;
        const InFlight c = inFlight_.front();
        inFlight_.pop_front();
        switch (c.kind) {
            case InFlight::Kind::Dele:
                if (o_.failed_) {
                    DeleteAnswered(c.number, false);
                    ErrorPath(pop_error::kDele, o_.replyText_);
                    return false;
                }
                Deleted(c.number);
                DeleteAnswered(c.number, true);
                return true;
            case InFlight::Kind::Top: {
                if (o_.failed_) return true;
                StringList dropped;
                return ReadText(dropped);
            }
            default:
                return true;
        }
    }

    // Queues commands for the next write. False (the error path run) for a
    // command that holds a line break: a user name or password holding one
    // would smuggle a second command (a DELE, say) into the session.
    bool Queue(std::initializer_list<std::string> commands) {
        for (const auto& c : commands) {
            if (c.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
                outgoing_.clear();
                o_.socketErrorText_ = "refused to send a command that holds a line break";
                ErrorPath(EINVAL, o_.socketErrorText_);
                return false;
            }
        }
        outgoing_.insert(outgoing_.end(), commands.begin(), commands.end());
        return true;
    }

    // Writes the queued commands in a single write. False when the
    // connection failed (the error path has run).
    bool Flush() {
        if (outgoing_.empty()) return true;
        const StringList commands = std::exchange(outgoing_, {});
        std::string wire;
        for (const auto& c : commands) {
            wire += c;
            wire += "\r\n";
        }
        if (!Arm(false)) return false;
        IoResult r = transport_->Send(wire);
        if (o_.OnSendTextToSocket) {
            for (const auto& c : commands) {
                // The password never leaves the process through the trace.
                o_.OnSendTextToSocket(o_, c.rfind("PASS ", 0) == 0 ? "PASS ****" : c);
            }
        }
        if (!r.ok()) {
            WaitFailed(r.error, false);
            return false;
        }
        return true;
    }

    // Writes one or more commands in a single write.
    bool Write(std::initializer_list<std::string> commands) { return Queue(commands) && Flush(); }

    bool Send(std::initializer_list<std::string> commands) { return Ready() && Write(commands); }

    // A reply past MaxReplySize ends the connection, so a server that never
    // stops talking cannot grow our memory without bound. `held`: the bytes
    // of the reply taken so far, with those waiting when more are wanted.
    bool WithinSize(int64_t held) {
        if (held <= MaxReplySize()) return true;
        o_.socketErrorText_ = "reply too large: more than " + SizeText(MaxReplySize());
        ErrorPath(EMSGSIZE, o_.socketErrorText_);
        return false;
    }

    // Waits for one more piece of the reply. False when the connection
    // failed (error path run) or, in a cancellable wait, when Abort came.
    bool Fill() {
        if (!WithinSize(replyBytes_ + static_cast<int64_t>(reader_.Waiting()))) return false;
        Pump();
        if (!o_.connected_ || !transport_) return false;
        if (cancellable_ && o_.aborted_) return false;
        // Commands queued go out before we wait for the server.
        if (!Flush()) return false;
        if (!Arm(true)) return false;
        IoResult r = reader_.Fill(*transport_);
        if (r.ok()) return true;
        if (r.error == socket_error::kCancelled && o_.aborted_) return false;
        WaitFailed(r.error, true);
        return false;
    }

    // Reads one whole status line and judges it: its first four characters
    // are the status, "-ERR" means failure, anything else success. The
    // reply's limits start here.
    bool ReadReply() {
        StartReply();
        std::string_view line;
        std::size_t consumed = 0;
        while (!reader_.TakeLine(line, consumed)) {
            if (!Fill()) return false;
        }
        replyBytes_ += static_cast<int64_t>(consumed);
        if (!WithinSize(replyBytes_)) return false;
        o_.replyStatus_ = Trim(line.substr(0, std::min<std::size_t>(4, line.size())));
        o_.replyText_ = line.size() > 4 ? Trim(line.substr(4)) : std::string();
        o_.failed_ = o_.replyStatus_ == "-ERR";
        Trace(line);
        return true;
    }

    // The limits of one reply start now.
    void StartReply() {
        replyBytes_ = 0;
        replyEnd_ = Clock::now() + Milliseconds(ReplyTimeLimit());
    }

    void Trace(std::string_view line) {
        if (o_.OnReceiveTextFromSocket) o_.OnReceiveTextFromSocket(o_, std::string(line) + "\r\n");
    }

    // Takes the text lines waiting, up to the "." line; true once it came.
    bool TakeText(StringList& lines) {
        std::string_view line;
        std::size_t consumed = 0;
        while (reader_.TakeLine(line, consumed)) {
            replyBytes_ += static_cast<int64_t>(consumed);
            Trace(line);
            if (line == ".") return true;
            lines.emplace_back(Unstuffed(line));
        }
        return false;
    }

    // Reads the text lines of a multi-line reply after its status line, up
    // to the "." line. For a TOP transfer (`transferSize`, the size LIST
    // gave, 0 when unknown) Abort ends the wait at once and progress is
    // reported. False on abort or when the connection failed.
    bool ReadText(StringList& lines, std::optional<uint64_t> transferSize = std::nullopt) {
        const bool transfer = transferSize.has_value();
        const uint64_t size = transferSize.value_or(0);
        uint32_t nextStep = o_.RetrieveProgressStep;
        bool done = TakeText(lines);
        if (!WithinSize(replyBytes_)) return false;
        while (!done) {
            if (transfer && o_.aborted_) return TextCutShort();
            cancellable_ = transfer;
            const bool more = Fill();
            cancellable_ = false;
            if (!more) return o_.connected_ && o_.aborted_ ? TextCutShort() : false;
            if (transfer && o_.aborted_) return TextCutShort();
            done = TakeText(lines);
            if (!WithinSize(replyBytes_)) return false;
            if (transfer && size > 0) {
                o_.retrievePercent_ = ProgressPercent(static_cast<uint64_t>(replyBytes_), size);
                if (o_.retrievePercent_ >= nextStep) {
                    if (o_.OnRetrieveProgress) o_.OnRetrieveProgress(o_, o_.retrievePercent_);
                    nextStep += o_.RetrieveProgressStep;
                }
            }
        }
        if (!transfer) return true;
        if (size == 0) o_.retrievePercent_ = 100;
        if (o_.retrievePercent_ < 100 || size == 0) {
            if (o_.OnRetrieveProgress) o_.OnRetrieveProgress(o_, 100);
        }
        return true;
    }

    // An abort left the rest of a text unread: it is read before the next
    // reply, so the session stays in step.
    bool TextCutShort() {
        textUnread_ = true;
        return false;
    }

    // CAPA. A server that cannot answer it offers nothing.
    bool AskCapabilities(Capabilities& caps) {
        caps.clear();
        if (!Send({"CAPA"}) || !ReadReply()) return false;
        if (o_.failed_) return true;
        StringList lines;
        if (!ReadText(lines)) return false;
        caps = CapabilityNames(lines);
        return true;
    }

    // After the greeting: CAPA, then STLS as the account's choice demands
    // (or, on this machine without a choice, allows). False when the
    // connection ended; nothing has been said about the user then.
    bool Negotiate() {
        Capabilities caps;
        if (!AskCapabilities(caps)) return false;
        pipelining_ = o_.UsePipelining && caps.contains(kCapPipelining);
        if (transport_->IsTls() || o_.Security == PopSecurity::None) return true;
        if (!caps.contains(kCapStls)) {
            if (ClearTextAllowed()) return true;
            // Not offered, or removed from the reply on its way: either way
            // the login would cross the network readable by anyone.
            RefuseClearText("the server does not offer STARTTLS");
            return false;
        }
        if (!Send({"STLS"}) || !ReadReply()) return false;
        if (o_.failed_) {
            // Offered, then refused: going on in plain text would send the
            // password in the clear on a connection meant to be private.
            RefuseClearText("the server refused STARTTLS (" + o_.replyText_ + ")");
            return false;
        }
        // Nothing the server sent before the handshake may count as said
        // over the private channel.
        reader_.Reset();
        if (!Arm(false)) return false;
        IoResult r = transport_->StartTls(host_);
        if (!r.ok()) {
            WaitFailed(r.error, false);
            return false;
        }
        // The capabilities may differ once the channel is private.
        if (!AskCapabilities(caps)) return false;
        pipelining_ = o_.UsePipelining && caps.contains(kCapPipelining);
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
    HostPort hp = SplitHostPort(Host, Port);
    // TLS chosen and no port named: the POP3S port, not the plain one.
    if (Security == PopSecurity::Tls && !hp.portGiven && hp.port == kPlainPort) {
        hp.port = ImplicitTlsPort;
    }
    d.host_ = hp.host;

    failed_ = false;
    socketErrorText_.clear();
    d.reader_.Reset();
    d.ForgetSession();
    d.sessionEnd_ = Clock::now() + Milliseconds(d.SessionTimeLimit());
    d.transport_ = d.factory_();
    d.transport_->SetTimeOut(std::min(d.TimeOut(), d.SessionTimeLimit()));
    d.transport_->SetCAFile(d.CAFile());
    d.transport_->SetWaitHook([&d] {
        d.Pump();
        return !(d.cancellable_ && d.o_.aborted_);
    });
    if (OnLookup && !IsDottedQuad(hp.host)) OnLookup(*this, hp.host);
    if (OnConnecting) OnConnecting(*this, hp.host);

    const bool implicitTls = Security == PopSecurity::Tls ||
                             (Security == PopSecurity::Auto && hp.port == ImplicitTlsPort);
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
        if (!d.Negotiate()) return;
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
    if (!Secure() && !d.ClearTextAllowed()) {
        // Connect refuses such a connection already; this holds whatever
        // happened to the settings in between.
        d.RefuseClearText("the connection is not encrypted");
        return false;
    }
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
    const auto& flight = d.inFlight_;
    if (connected_ && flight.size() == 1 && flight.front().kind == Impl::InFlight::Kind::Uidl &&
        flight.front().number == number) {
        // Asked for together with the previous message's TOP.
        if (!d.ReadReply()) return {};
        d.inFlight_.clear();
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
        const bool ahead = !GetUIDLsOnRetrieve && next <= msgCount_ && !d.IsDeleted(next);
        if (ahead) {
            if (!d.Send({list, top, "UIDL " + std::to_string(next)})) return false;
            d.inFlight_.push_back({Impl::InFlight::Kind::Uidl, next});
        } else if (!d.Send({list, top})) {
            return false;
        }
    } else if (!d.Send({list})) {
        return false;
    }
    if (!d.ReadReply()) return false;
    const int32_t size = d.ListedSize();
    if (!d.pipelining_ && !d.Send({top})) return false;
    if (!d.ReadReply()) return false;
    return d.JudgeTop(size, message);
}

int TTavPOP::RetrieveAllMessages(TTavMsgList& list, int lines) {
    Impl& d = *impl_;
    list.Clear();
    int offered = 0;
    // Replies left over from an earlier call come before anything of ours.
    if (connected_ && !d.Settle()) return 0;
    d.BeginWindow(lines);
    for (int number = 1; number <= msgCount_; ++number) {
        if (!connected_) break;
        if (d.IsDeleted(number)) continue;
        auto message = std::make_unique<TTavMsg>(d.prompt_);
        if (d.pipelining_) {
            d.FetchInWindow(number, *message);
        } else {
            RetrieveMessage(number, lines, *message);
        }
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
    if (!d.SameMessage(current, expectedUIDL)) return;
    // "Skip One" may have come while we waited for the id, or comes in the
    // last pump before the command goes out: either way, no DELE.
    if (!d.Ready() || aborted_) return;
    if (!d.Write({"DELE " + std::to_string(number)}) || !d.ReadReply()) return;
    if (failed_) {
        d.ErrorPath(pop_error::kDele, replyText_);
        return;
    }
    d.Deleted(number);
}

void TTavPOP::QueueDelete(int number, const std::string& expectedUIDL) {
    if (!connected_) throw PopNotConnected("Not connected.");
    Impl& d = *impl_;
    if (!d.pipelining_) {
        const std::size_t before = deletedNumbers_.size();
        DeleteMessage(number, expectedUIDL);
        d.DeleteAnswered(number, deletedNumbers_.size() > before);
        return;
    }
    d.Pump();
    bool sent = !aborted_ && d.SameMessage(d.ListedId(number), expectedUIDL);
    if (sent) {
        // "Skip One" in the last pump before the command goes out: no DELE.
        d.Pump();
        sent = connected_ && !aborted_ && d.Write({"DELE " + std::to_string(number)});
    }
    if (!sent) {
        // The answers keep the order of the calls.
        FinishDeletes();
        d.DeleteAnswered(number, false);
        return;
    }
    d.inFlight_.push_back({Impl::InFlight::Kind::Dele, number});
    while (connected_ && d.inFlight_.size() >= static_cast<std::size_t>(kPipelineWindow)) {
        if (!d.ReadOldest()) break;
    }
}

void TTavPOP::FinishDeletes() {
    Impl& d = *impl_;
    while (connected_ && !d.inFlight_.empty()) {
        if (!d.ReadOldest()) break;
    }
}

bool TTavPOP::Disconnect() {
    if (!connected_) return false;
    Impl& d = *impl_;
    // QUIT commits the deletions: it goes out and is awaited like any reply
    // even when the connection has used up its time. A failure here is no
    // error of the check; the result says whether QUIT was confirmed.
    // After a transfer cut short ("Cancel All"), the rest of it is read
    // first to stay in step; a server that stalls there gets the short wait
    // of a closing connection, not the whole time-out, so a cancelled check
    // (or the program's exit) is not held up by it. No DELE follows a cut
    // short transfer in its session, so no deletion rides on that QUIT.
    d.sessionEnd_ = d.textUnread_ ? Clock::now() + Milliseconds(std::min(d.TimeOut(), kQuitWaitMs))
                                  : Clock::time_point::max();
    d.quitting_ = true;
    const bool answered = d.Send({"QUIT"}) && d.ReadReply();
    d.quitting_ = false;
    const bool confirmed = answered && replyStatus_ == "+OK";
    if (connected_) {
        d.transport_->Finish(std::min(d.TimeOut(), kQuitWaitMs));
        connected_ = false;
        if (OnDisconnect) OnDisconnect(*this);
    }
    deletedNumbers_.clear();
    d.Pump();
    return confirmed;
}

}  // namespace orvel
