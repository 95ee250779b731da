// TTavPOP: the POP3 client of Orvel Guard.
//
// One instance serves two kinds of connection: the check cycle's retrieval
// (login, STAT/LAST, then UIDL + LIST + TOP for each message) and the
// deletion (login, then UIDL + DELE with an identity check, so a message is
// deleted only while its number still designates the message we analysed).
// It never downloads a whole message and never keeps a connection open from
// one operation to the next.
//
// With a server that announces PIPELINING (RFC 2449) both keep a bounded
// window of commands in flight and read the replies in order, so a distant
// server costs a round trip per window rather than per message: the check
// asks the ids of the messages ahead and each message's LIST and TOP as soon
// as its id is known (not at all for a known one in incremental mode); the
// deletion checks every identity against one UIDL listing of the session
// (numbers and ids do not change while a session holds the maildrop) and
// pipelines the DELEs. What callers observe stays the same: the same
// commands, messages, events and errors in the same order. Other servers get
// one command after the other.
//
// Everything runs on the user-interface thread. Every wait on the network is
// bounded by TimeOut and pumps the EventPump, so "Skip One"/"Cancel All" can
// call Abort() in the middle of a transfer. A server cannot hold a check
// forever nor fill our memory: a reply is bounded by MaxReplySize and
// ReplyTimeLimit, a whole connection by SessionTimeLimit; going over any of
// them ends the connection through the error path.
//
// TLS follows Security (see pop_security.hpp). Implicit TLS (Tls, or Auto on
// ImplicitTlsPort) starts the handshake at once; otherwise the client asks
// CAPA after the greeting and switches to TLS with STLS before USER when it
// must (StartTls, Auto on another machine) or may (Auto on this machine).
// USER and PASS never go out in plain text unless the user chose None or the
// server is on this machine under Auto. Certificates are checked against the
// system CA store and the host name; a failure ends the connection with an
// error the user can read. Tests (and users with a private CA) point CAFile,
// or the environment variable ORVEL_CA_FILE, at a PEM file to trust instead
// of the system store.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "common/sorted_list.hpp"
#include "common/text.hpp"
#include "pop3/pop_security.hpp"
#include "pop3/transport.hpp"

namespace orvel {

class EventPump;
class Prompt;
class TTavMsg;
class TTavMsgList;

// Error numbers passed to OnError for a failed command. A socket error passes
// the socket's own code instead (see socket_error in transport.hpp).
namespace pop_error {
constexpr int kLogin = 2001;  // USER or PASS
constexpr int kDele = 2003;   // DELE
constexpr int kTop = 2004;    // TOP
constexpr int kStat = 2006;   // STAT or UIDL
}  // namespace pop_error

// Raised when an operation is called on a closed connection: a misuse, as
// callers test Failed and the results before going on.
class PopNotConnected : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

// Numbers in replies: the k-th blank-separated word (k from 1) of the trimmed
// text, CR LF read as a blank, "(", ")", "{", "}" removed; `fallback` when the
// word is missing or not a number.
int32_t ReplyNumber(const std::string& text, int k, int32_t fallback);
// True for four "."-separated decimal numbers from 0 to 255.
bool IsDottedQuad(const std::string& text);
// 100 * done / total rounded half to even; 100 when total is 0.
uint16_t ProgressPercent(uint64_t done, uint64_t total);

class TTavPOP {
  public:
    // `pump` runs pending user-interface events while waiting (null: none).
    // `prompt` shows the identity-check warning (null: nothing shown).
    // `transports` makes the connection (default: the socket transport).
    explicit TTavPOP(EventPump* pump = nullptr, Prompt* prompt = nullptr,
                     TransportFactory transports = {});
    ~TTavPOP();
    TTavPOP(const TTavPOP&) = delete;
    TTavPOP& operator=(const TTavPOP&) = delete;

    // ---- Settings
    // Server name, dotted IPv4 address, "host:port", "[v6 address]" or
    // "[v6 address]:port". A port given here wins over Port.
    std::string Host;
    std::string Port = "110";  // as text; not a number means 110
    std::string UserId;
    std::string UserPasswd;
    uint16_t RetrieveProgressStep = 10;
    bool GetUIDLsOnRetrieve = false;  // incremental mode
    // Milliseconds any connect, send or receive may wait (name lookup is
    // bounded by the system resolver's own time-outs).
    static constexpr int kDefaultTimeOut = 30000;
    int TimeOut = kDefaultTimeOut;
    std::string CAFile;  // PEM CA file to trust; empty: $ORVEL_CA_FILE, else system
    // The port where the server speaks TLS from the first byte (POP3S): Auto
    // uses implicit TLS there, and Tls connects there when the host field
    // names no port. Tests move it to their own server's port.
    uint16_t ImplicitTlsPort = 995;
    // The account's choice of protection (see pop_security.hpp).
    PopSecurity Security = PopSecurity::Auto;
    // Limits on what a server may make us hold or wait for (non-positive:
    // the default). Bytes of one reply, status line and text together: a TOP
    // of 128 lines is a few hundred kilobytes even for a large message, so 8
    // MiB leaves room for lines far beyond the standard's 998 characters.
    static constexpr int64_t kDefaultMaxReplySize = 8 * 1024 * 1024;
    int64_t MaxReplySize = kDefaultMaxReplySize;
    // Milliseconds one reply may take from the first wait for it to its last
    // byte, however steadily the bytes trickle in.
    static constexpr int kDefaultReplyTimeLimit = 2 * 60000;
    int ReplyTimeLimit = kDefaultReplyTimeLimit;
    // Milliseconds a whole connection may last, from Connect to the last
    // reply before QUIT (QUIT itself is still sent and awaited, so accepted
    // deletions are committed).
    static constexpr int kDefaultSessionTimeLimit = 30 * 60000;
    int SessionTimeLimit = kDefaultSessionTimeLimit;
    // With a server that pipelines: how many messages may have commands in
    // flight at once (at most two commands each), and how many DELEs. Each
    // message takes two round trips (its id, then LIST and TOP), so at 20 ms
    // a window of 256 allows some 6,000 messages a second, while the commands
    // in flight stay a few kilobytes, far below any TCP window, so neither
    // side can block the other.
    static constexpr int kPipelineWindow = 256;
    // Off: one command after the other even with a server that pipelines
    // (for a server that announces PIPELINING and cannot keep its word).
    bool UsePipelining = true;

    // ---- Events (Sender is the client itself)
    // OnConnect: the socket has connected (before the greeting).
    // OnDisconnect: an open connection was closed, by Disconnect or by the
    //   error path.
    // OnError: a command failed (pop_error numbers, Msg = the server's text)
    //   or the socket failed (its errno-style code, Msg = a readable
    //   description such as "no answer from the server within 30000 ms" or
    //   "certificate verify failed: ..."). Also fired when a TLS handshake
    //   fails right after connecting, so the user learns why, when the
    //   connection cannot be made private as Security demands (EPROTO, "the
    //   server does not offer STARTTLS; the password was not sent"), when a
    //   reply is too large (EMSGSIZE, "reply too large: ...") and when a time
    //   limit passes (ETIMEDOUT, "server too slow: ..."). Never fired by
    //   Disconnect, whose result tells.
    // OnSendTextToSocket: every command sent (the password shown as "****").
    // OnReceiveTextFromSocket: every line received, with its CR LF.
    std::function<void(TTavPOP& sender)> OnConnect;
    std::function<void(TTavPOP& sender)> OnDisconnect;
    std::function<void(TTavPOP& sender, int error, const std::string& msg)> OnError;
    std::function<void(TTavPOP& sender, uint16_t msgIndex)> OnBeforeRetrieve;
    std::function<void(TTavPOP& sender)> OnAfterRetrieve;
    std::function<void(TTavPOP& sender, uint16_t percent)> OnRetrieveProgress;
    std::function<void(TTavPOP& sender, uint16_t msgIndex)> OnDelete;
    // Once for every QueueDelete: whether the server accepted that DELE.
    std::function<void(TTavPOP& sender, int msgIndex, bool accepted)> OnDeleteAnswered;
    std::function<void(TTavPOP& sender, const std::string& host)> OnLookup;
    std::function<void(TTavPOP& sender, const std::string& host)> OnConnecting;
    std::function<void(TTavPOP& sender, const std::string& s)> OnSendTextToSocket;
    std::function<void(TTavPOP& sender, const std::string& s)> OnReceiveTextFromSocket;
    // Incremental mode: fired once per message number looked at by
    // RetrieveAllMessages (the delivery window's progress bar steps by one).
    std::function<void(TTavPOP& sender)> OnIncrementalStep;

    // ---- Run-time state
    bool Connected() const { return connected_; }
    bool LoggedIn() const { return loggedIn_; }
    bool Failed() const { return failed_; }
    bool Aborted() const { return aborted_; }
    const std::string& ReplyStatus() const { return replyStatus_; }
    const std::string& ReplyText() const { return replyText_; }
    uint16_t MsgCount() const { return msgCount_; }
    uint16_t NewMsgCount() const { return newMsgCount_; }
    bool LastSupported() const { return lastSupported_; }
    // Message numbers (decimal text) deleted over this connection.
    const StringList& DeletedNumbers() const { return deletedNumbers_; }
    // The incremental reference: UIDLs looked up without regard to case.
    // Lives as long as the client; the check cycle fills it.
    SortedStringList& KnownUIDLs() { return knownUIDLs_; }
    const SortedStringList& KnownUIDLs() const { return knownUIDLs_; }
    uint16_t RetrievePercent() const { return retrievePercent_; }
    // True while the connection runs over TLS.
    bool Secure() const;
    // Readable description of the last socket or TLS error, empty if none.
    const std::string& SocketErrorText() const { return socketErrorText_; }

    // ---- Operations
    // Opens the connection and reads the greeting; the caller tests Failed.
    void Connect();
    // USER + PASS. Throws PopNotConnected ("Invalid Op. Not connected.").
    bool Login();
    // STAT (MsgCount), then LAST (NewMsgCount, LastSupported).
    // Throws PopNotConnected ("Not connected.").
    void ReadStat();
    // Fetches messages 1..MsgCount into `list` (cleared first); returns the
    // number of messages offered to the list, known ones included.
    int RetrieveAllMessages(TTavMsgList& list, int lines);
    // UIDL, LIST, TOP of one message. Throws PopNotConnected ("Not connected.").
    bool RetrieveMessage(int number, int lines, TTavMsg& message);
    // The unique id of a message; empty when UIDL failed (the error path
    // has then closed the connection).
    std::string GetUIDL(int number);
    // True (and the message marked Known) when its UIDL is in KnownUIDLs.
    bool IsKnownUIDL(TTavMsg& message);
    // DELE after checking that `number` still has `expectedUIDL` (exactly;
    // an empty expected id never matches). A mismatch shows the warning
    // once, sets Aborted and so stops every later deletion on this
    // connection. No DELE goes out once Aborted is set, even by an Abort
    // that came while the identity check waited for the server.
    // Throws PopNotConnected ("Not connected.").
    void DeleteMessage(int number, const std::string& expectedUIDL);
    // DeleteMessage for a run of deletions. With a server that pipelines, the
    // identity is checked against the session's UIDL listing (taken at the
    // first call) and DELE goes out without waiting, up to kPipelineWindow in
    // flight; otherwise it is DeleteMessage. Each call is answered exactly
    // once through OnDeleteAnswered (OnDelete first when accepted), in the
    // order of the calls, at the latest by FinishDeletes. A refused DELE or a
    // lost connection answers it and every DELE after it false.
    // Throws PopNotConnected ("Not connected.").
    void QueueDelete(int number, const std::string& expectedUIDL);
    // Waits for the answers to the DELEs still in flight.
    void FinishDeletes();
    // The connection's abort mark; safe to call from a pumped event.
    void Abort() { aborted_ = true; }
    // Only when connected: QUIT, waits for its answer (as for any reply,
    // even past SessionTimeLimit), then closes once the server has closed
    // its side (at most 5 s more), so the QUIT that commits deletions is
    // never lost to a reset. True only when the server answered QUIT with
    // +OK: the deletions of this connection were carried out. A -ERR, a
    // dropped connection or no answer is false (ReplyText or SocketErrorText
    // says why); OnError is not fired.
    bool Disconnect();

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
    friend class Impl;

    bool connected_ = false;
    bool loggedIn_ = false;
    bool failed_ = false;
    bool aborted_ = false;
    std::string replyStatus_;
    std::string replyText_;
    uint16_t msgCount_ = 0;
    uint16_t newMsgCount_ = 0;
    bool lastSupported_ = false;
    StringList deletedNumbers_;
    SortedStringList knownUIDLs_;
    uint16_t retrievePercent_ = 0;
    std::string socketErrorText_;
};

}  // namespace orvel
