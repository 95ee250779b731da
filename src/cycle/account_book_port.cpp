/*
 * Maps the account book onto the check cycle's accounts port: stored accounts by index, the form
 * as the shown account, and the profile name.
 */
#include "cycle/account_book_port.hpp"

namespace orvel {

AccountFields AccountBookPort::Stored(int i) const {
    // An index outside the table gives empty fields instead of failing, as Included gives false.
    if (i < 0 || i >= Count()) return {};
    const config::Account& a = book_.accounts[static_cast<std::size_t>(i)];
    return {a.full_address, a.post_office, a.user, a.password, a.security};
}

bool AccountBookPort::Included(int i) const {
    return i >= 0 && i < Count() && book_.accounts[static_cast<std::size_t>(i)].included;
}

AccountFields AccountBookPort::Shown() const {
    const config::AccountForm& f = book_.form;
    return {f.full_address, f.post_office, f.user, f.password, f.security};
}

std::string AccountBookPort::ProfileName() const {
    // The profile in force, else the name typed in the profile box.
    return book_.profile_in_force.empty() ? book_.profile_box : book_.profile_in_force;
}

}  // namespace orvel
