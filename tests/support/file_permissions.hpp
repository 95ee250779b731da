// Tests of unreadable and unwritable files, also when the tests run as root.
//
// Root reads and writes through any file mode, so a chmod 000 file or a
// read-only folder would prove nothing there. While a PermissionsApply lives,
// this thread runs without the capabilities that override file modes (as an
// ordinary user does); they come back when it ends. Child processes get the
// same through OrdinaryUserPrefix().
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

namespace orvel::test {

class PermissionsApply {
  public:
    PermissionsApply() {
        if (::geteuid() != 0) return;
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~kOverrides;
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsApply() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionsApply(const PermissionsApply&) = delete;
    PermissionsApply& operator=(const PermissionsApply&) = delete;

  private:
    static constexpr unsigned kOverrides =
        (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// A shell command prefix under which a program started by root obeys file
// modes; empty for an ordinary user.
inline std::string OrdinaryUserPrefix() {
    return ::geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search,-fowner " : "";
}

}  // namespace orvel::test
