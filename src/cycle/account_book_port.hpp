// The check cycle's port onto the account table and the account form.
#pragma once

#include "config/accounts.hpp"
#include "cycle/cycle_ports.hpp"
#include "platform/prompt.hpp"

namespace orvel {

class AccountBookPort : public AccountsPort {
  public:
    AccountBookPort(config::AccountBook& book, Prompt& prompt) : book_(book), prompt_(prompt) {}

    int Count() const override { return static_cast<int>(book_.accounts.size()); }
    AccountFields Stored(int i) const override;
    bool Included(int i) const override;
    // The active account is the one whose tab the form shows.
    int Active() const override { return book_.shown_tab; }
    void Activate(int i) override { book_.ShowAccount(i, prompt_); }
    AccountFields Shown() const override;
    std::string ProfileName() const override;
    bool CallsEmailClient() const override { return book_.form.call_client; }
    std::string EmailClientName() const override { return book_.form.emailer; }

  private:
    config::AccountBook& book_;
    Prompt& prompt_;
};

}  // namespace orvel
