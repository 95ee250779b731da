// Whole-client benchmark: checks one mailbox the way the check cycle does
// (STAT, then UIDL + LIST + TOP per message, each message parsed into its
// record) and prints messages per second and the process's peak memory.
//
//   pop3_bench HOST PORT USER PASSWORD LINES full|incremental|delete [LEARN_HOST:PORT]
//
// "incremental" first learns every UIDL over a separate connection (not
// timed), then times a check in incremental mode where all are known.
// "delete" learns every UIDL the same way, then times one session that
// deletes every message with the identity check and QUITs. LEARN_HOST:PORT: the
// server for the untimed learning (its own address, past a latency relay).
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mail/tav_msg.hpp"
#include "platform/event_pump.hpp"
#include "pop3/tav_pop.hpp"

namespace {

double CpuSeconds() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

bool Open(orvel::TTavPOP& pop) {
    pop.Connect();
    if (pop.Failed() || !pop.Login()) return false;
    pop.ReadStat();
    return pop.Connected();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7 && argc != 8) {
        std::fprintf(stderr,
                     "usage: %s HOST PORT USER PASSWORD LINES full|incremental|delete "
                     "[LEARN_HOST:PORT]\n",
                     argv[0]);
        return 2;
    }
    const std::string mode = argv[6];
    const int lines = std::atoi(argv[5]);
    orvel::NullEventPump pump;
    orvel::TTavPOP pop(&pump);
    pop.Host = argv[1];
    pop.Port = argv[2];
    pop.UserId = argv[3];
    pop.UserPasswd = argv[4];
    std::string error;
    pop.OnError = [&](orvel::TTavPOP&, int e, const std::string& m) {
        error = std::to_string(e) + " " + m;
    };

    std::vector<std::string> uidls;
    if (mode == "incremental" || mode == "delete") {
        if (argc == 8) pop.Host = argv[7];
        if (!Open(pop)) {
            std::fprintf(stderr, "cannot log in: %s\n", error.c_str());
            return 1;
        }
        orvel::TTavMsgList all;
        pop.RetrieveAllMessages(all, 0);
        for (std::size_t i = 0; i < all.Count(); ++i) uidls.push_back(all.GetItem(i)->UIDL);
        for (const std::string& uidl : uidls) pop.KnownUIDLs().Add(uidl);
        pop.Disconnect();
        pop.Host = argv[1];
        pop.GetUIDLsOnRetrieve = mode == "incremental";
    }

    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    if (!Open(pop)) {
        std::fprintf(stderr, "cannot log in: %s\n", error.c_str());
        return 1;
    }
    orvel::TTavMsgList list;
    int offered = 0;
    if (mode == "delete") {
        // As the deletion pass does: DELEs pipelined where the server can.
        for (std::size_t i = 0; i < uidls.size() && pop.Connected(); ++i) {
            pop.QueueDelete(static_cast<int>(i + 1), uidls[i]);
        }
        pop.FinishDeletes();
        offered = static_cast<int>(pop.DeletedNumbers().size());
        if (!pop.Disconnect() && error.empty()) error = "QUIT not confirmed";
    } else {
        offered = pop.RetrieveAllMessages(list, lines);
        pop.Disconnect();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    if (!error.empty()) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return 1;
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    // cpu_s: this process's own time (user + system) for the timed check:
    // what the client itself costs, apart from waiting for the server.
    std::printf(
        "client=orvel mode=%s msgs=%d listed=%zu seconds=%.3f msgs_per_s=%.0f cpu_s=%.3f "
        "peak_kb=%ld\n",
        mode.c_str(), offered, list.Count(), seconds, offered / seconds, cpu, ru.ru_maxrss);
    return 0;
}
