// A sender in the user's address book, as orvel's check files it: a corpus
// spam fetched from the private Dovecot goes to "Filtered Mail" once its
// sender is in a vCard of the contacts folder, and stays spam without it.
#include <gtest/gtest.h>

#include <filesystem>

#include "cycle/check_cycle.hpp"
#include "cycle/live_session.hpp"
#include "cycle/live_support.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

TEST(AddressBookLive, ASenderInABookIsFiledAsLegitimate) {
    const test::DovecotServer* s = test::LiveServer();
    if (!s) return;
    // spam/00002 of the corpus, from taylor@s3.serveimage.com, spam on its own.
    const int spam = test::kHam + 1;
    const std::string home = getenv("HOME");
    std::filesystem::create_directories(home + "/Contacts");
    test::WriteFile(
        home + "/Contacts/taylor.vcf",
        "BEGIN:VCARD\nVERSION:3.0\nFN:Taylor\nEMAIL:taylor@s3.serveimage.com\nEND:VCARD\n");

    for (const bool inBook : {false, true}) {
        SCOPED_TRACE(inBook);
        NullEventPump pump;
        test::LiveSession live(*s, {{1, spam}}, pump, inBook ? "book" : "nobook");
        live.session.options().address_books.SetTicked(0, inBook);
        live.session.LoadAddressBooks();
        live->RetrieveMail();
        const MessageCenter& center = live->center();
        ASSERT_EQ(center.Count(), 1u);
        EXPECT_EQ(center.lvin.Count(), inBook ? 1u : 0u);
        const std::string& reason = center.Entry(0).message->Reason;
        EXPECT_EQ(reason.find("+[ADD.BOOK: taylor@s3.serveimage.com]") != std::string::npos, inBook)
            << reason;
    }
}

}  // namespace
}  // namespace orvel
