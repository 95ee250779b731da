// The address books: what each source gives, what the load keeps, and that
// the mail client's files are read without being locked or changed.
#include "contacts/address_books.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "book_fixtures.hpp"
#include "contacts/read_only_sqlite.hpp"
#include "contacts/vcard.hpp"
#include "store/settings_store.hpp"
#include "support/temp_env.hpp"

namespace orvel {
namespace {

using test::Card;

// ParseVCards makes one contact per BEGIN:VCARD to END:VCARD block, whatever the case of those
// markers, and ignores lines outside any block.
TEST(VCards, NamesAndAddressesOfEachCard) {
    // Covers CRLF and LF line ends, a grouped item1.EMAIL property, lines folded with a leading
    // space or tab, a backslash-escaped comma, and a mailto: prefix.
    const std::string text =
        "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Two\r\nEMAIL;TYPE=work:ann@work.example\r\n"
        "item1.EMAIL;TYPE=home:ann@home.example\r\nEND:VCARD\r\n"
        // No name at all.
        "BEGIN:VCARD\nVERSION:3.0\nEMAIL:noname@example.org\nEND:VCARD\n"
        // A folded line, escapes, and UTF-8 with accents kept as bytes.
        "begin:vcard\nversion:4.0\nFN:Ren\xC3\xA9\\, L\xC3\xA9\n "
        "ger\nEMAIL:rene@caf\n\t\xC3\xA9.example\n"
        "end:vcard\n"
        // Only the structured name; an address written as a mailto: link.
        "BEGIN:VCARD\nVERSION:2.1\nN:Doe;John;;Dr.;\nEMAIL;PREF;INTERNET:mailto:jd@example."
        "net\nEND:VCARD\n"
        // Outside a card nothing counts.
        "EMAIL:stray@example.com\n";
    const std::vector<VCardContact> cards = ParseVCards(text);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(cards[0].fullName, "Ann Two");
    EXPECT_EQ(cards[0].emails, (StringList{"ann@work.example", "ann@home.example"}));
    EXPECT_EQ(cards[1].fullName, "");
    EXPECT_EQ(cards[1].emails, StringList{"noname@example.org"});
    // Unfolding drops the line break and the single leading space or tab, and the escaped comma
    // becomes a plain comma.
    EXPECT_EQ(cards[2].fullName, "Ren\xC3\xA9, L\xC3\xA9ger");
    EXPECT_EQ(cards[2].emails, StringList{"rene@caf\xC3\xA9.example"});
    // With no FN, the name is built from N as prefix, given name and family name: "Doe;John;;Dr.;"
    // gives "Dr. John Doe".
    EXPECT_EQ(cards[3].fullName, "Dr. John Doe");
    EXPECT_EQ(cards[3].emails, StringList{"jd@example.net"});
    // Empty text and text without a card both give an empty list.
    EXPECT_TRUE(ParseVCards("").empty());
    EXPECT_TRUE(ParseVCards("not a card\n").empty());
}

// Paths to every address-book source, plus the mail-client profile folder that MakeBooks created.
struct Books {
    AddressBookPlaces places;
    std::string profile;
};

// A Thunderbird folder with a book (two contacts, one without an address)
// and a history book, and a vCard folder (the cards of the test above).
Books MakeBooks() {
    Books b;
    const std::string root = test::FreshFolder("books");
    b.profile = test::MakeMailClientProfile(root + "tb");
    test::WriteMailClientBook(
        b.profile + "abook.sqlite",
        {Card{{"DisplayName", "Zed Friend"}, {"PrimaryEmail", "zed@friend.example"}},
         Card{{"DisplayName", "No Address"}, {"Company", "X"}},
         Card{{"FirstName", "Ann"}, {"LastName", "Two"}, {"PrimaryEmail", "ANN@work.example"}}});
    test::WriteMailClientBook(
        b.profile + "history.sqlite",
        {Card{{"PrimaryEmail", "collected@example.com"}, {"DisplayName", ""}},
         Card{{"_vCard", "BEGIN:VCARD\nFN:Vee\nEMAIL:vee@example.com\nEND:VCARD\n"}}});
    // One existing mail-client folder and one absent one. The absent folder must be skipped
    // quietly, since the load test expects no problems.
    b.places.mailClientFolders = {root + "tb", root + "absent"};
    b.places.contactsFolder = root + "contacts/";
    std::filesystem::create_directories(b.places.contactsFolder + "sub");
    test::WriteFile(
        b.places.contactsFolder + "a.vcf",
        "BEGIN:VCARD\nFN:Ann Two\nEMAIL:ann@work.example\nEMAIL:ann@home.example\nEND:VCARD\n"
        "BEGIN:VCARD\nEMAIL:noname@example.org\nEND:VCARD\n");
    // The upper-case extension in a subfolder is still read, while notes.txt below is not,
    // although it holds a valid card.
    test::WriteFile(b.places.contactsFolder + "sub/b.VCF",
                    "BEGIN:VCARD\nFN:Ren\xC3\xA9\nEMAIL:rene@example.fr\nEND:VCARD\n");
    test::WriteFile(b.places.contactsFolder + "notes.txt",
                    "BEGIN:VCARD\nFN:Not\nEMAIL:not@example.com\nEND:VCARD\n");
    // The vCard source yields two rows in the load test: Ann Two with her first address, and the
    // card from the subfolder. The nameless card gives none.
    b.places.evolutionBook = root + "evolution/contacts.db";  // absent
    return b;
}

// A comparable view of an AddressRow as origin, name and address, so whole row lists can be
// checked with one EXPECT_EQ.
struct RowText {
    std::string origin, name, email;
    bool operator==(const RowText&) const = default;
};
std::vector<RowText> RowsOf(const AddressBooks& books) {
    std::vector<RowText> rows;
    for (const AddressRow& r : books.Rows()) rows.push_back({r.origin, r.fullName, r.email});
    return rows;
}

TEST(AddressBooks, LoadKeepsTheContactsEachSourceAllows) {
    const Books b = MakeBooks();
    AddressBooks books;
    // Before any load, the caption is the bare heading with no count.
    EXPECT_EQ(books.Caption(), "Protect These Names");

    struct Case {
        bool outlook, express;
        std::vector<RowText> rows;
        StringList addresses;
        const char* caption;
    } cases[] = {
        {true,
         true,
         {{"Outlook Expr.", "Zed Friend", "zed@friend.example"},
          {"Outlook Expr.", "Ann Two", "ANN@work.example"},
          {"Outlook Expr.", "", "collected@example.com"},
          {"Outlook Expr.", "Vee", "vee@example.com"},
          {"MS Outlook", "Ann Two", "ann@work.example"},
          {"MS Outlook", "Ren\xC3\xA9", "rene@example.fr"}},
         // The same address in both books: two rows, one entry.
         {"ANN@work.example", "collected@example.com", "rene@example.fr", "vee@example.com",
          "zed@friend.example"},
         "6 addresses protected"},
        {true,
         false,
         {{"MS Outlook", "Ann Two", "ann@work.example"},
          {"MS Outlook", "Ren\xC3\xA9", "rene@example.fr"}},
         {"ann@work.example", "rene@example.fr"},
         "2 addresses protected"},
        {false, false, {}, {}, "0 addresses protected"},
    };
    // One AddressBooks is reused, so each load must replace the previous rows; the last case
    // expects an empty list.
    for (const Case& c : cases) {
        // The first flag brings in the vCard folder and the local book file, the second the
        // mail-client books; mail-client rows come first.
        books.LoadOutlook(c.outlook, c.express, b.places);
        EXPECT_EQ(RowsOf(books), c.rows);
        EXPECT_EQ(books.Addresses(), c.addresses);
        // The caption counts rows, not distinct addresses: six rows give "6 addresses protected"
        // though only five addresses remain.
        EXPECT_EQ(books.Caption(), c.caption);
        EXPECT_TRUE(books.Problems().empty());
    }
    books.LoadOutlook(false, true, b.places);
    // The folder of the mail-client book that was read is the profile folder.
    EXPECT_EQ(books.MailClientBookFolder(), b.profile);
}

TEST(AddressBooks, ABrokenBookCostsOnlyItself) {
    Books b = MakeBooks();
    // A file matching the book name pattern but holding no database.
    test::WriteFile(b.profile + "abook-1.sqlite", "this is not a database, not at all, no no no");
    std::filesystem::create_directories(
        std::filesystem::path(b.places.evolutionBook).parent_path());
    test::WriteFile(b.places.evolutionBook, "");
    AddressBooks books;
    books.LoadOutlook(true, true, b.places);
    // Both broken sources are reported and skipped, while the six rows from the working sources
    // still load.
    EXPECT_EQ(books.Rows().size(), 6u);
    ASSERT_EQ(books.Problems().size(), 2u);
    // Each problem starts with the failing file's path and a colon; rfind at position 0 tests for
    // that prefix.
    EXPECT_EQ(books.Problems()[0].rfind(b.profile + "abook-1.sqlite: ", 0), 0u)
        << books.Problems()[0];
    EXPECT_EQ(books.Problems()[1].rfind(b.places.evolutionBook + ": ", 0), 0u)
        << books.Problems()[1];
}

TEST(AddressBooks, EvolutionsLocalBookIsRead) {
    Books b = MakeBooks();
    std::filesystem::create_directories(
        std::filesystem::path(b.places.evolutionBook).parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(b.places.evolutionBook.c_str(), &db), SQLITE_OK);
    // A minimal table holding one contact as vCard text in its vcard column.
    test::Exec(db,
               "CREATE TABLE folder_id (uid TEXT PRIMARY KEY, Rev TEXT, file_as TEXT, vcard TEXT);"
               "INSERT INTO folder_id VALUES ('u1', '1', 'E', "
               "'BEGIN:VCARD\r\nFN:Evo User\r\nEMAIL:evo@example.com\r\nEND:VCARD\r\n');");
    sqlite3_close(db);
    AddressBooks books;
    books.LoadOutlook(true, false, b.places);
    // The row from the local book comes last and carries the vCard source's origin label.
    EXPECT_EQ(RowsOf(books).back(), (RowText{"MS Outlook", "Evo User", "evo@example.com"}));
}

TEST(AddressBooks, TheMailClientsBookIsReadWhileItIsLockedAndStaysUnchanged) {
    const Books b = MakeBooks();
    const std::string book = b.profile + "abook.sqlite";
    const std::string before = test::ReadFile(book);
    // The mail client running: it holds an exclusive lock on its book.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(book.c_str(), &writer), SQLITE_OK);
    // Another connection holds an exclusive lock and an open transaction, as a running mail client
    // would.
    test::Exec(writer, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;");

    std::vector<BookContact> contacts;
    std::string error;
    ASSERT_TRUE(ReadMailClientBook(book, contacts, &error)) << error;
    EXPECT_EQ(contacts.size(), 3u);
    test::Exec(writer, "COMMIT;");
    sqlite3_close(writer);

    // The unchanged bytes and the absence of journal, WAL and shared-memory files show that the
    // read wrote nothing.
    EXPECT_EQ(test::ReadFile(book), before);
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(std::filesystem::exists(book + suffix)) << suffix;
    // Percent-encodes '?', '#' and '%' in the path, leaves the space, and appends immutable=1 so
    // SQLite reads without taking locks.
    EXPECT_EQ(ImmutableUri("/a b/c?d#e%f"), "file:/a b/c%3Fd%23e%25f?immutable=1");
}

TEST(AddressBooks, ChangesStillInTheWriteAheadLogAreRead) {
    const std::string folder = test::FreshFolder("wal");
    const std::string book = folder + "abook.sqlite";
    test::WriteMailClientBook(book, {Card{{"PrimaryEmail", "old@example.com"}}});
    // The mail client running in WAL mode, its newest card not yet checkpointed.
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(book.c_str(), &writer), SQLITE_OK);
    // With autocheckpoint off, the inserted row lives only in the -wal file.
    test::Exec(writer,
               "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
               "INSERT INTO properties VALUES ('c2', 'PrimaryEmail', 'new@example.com');");
    const std::string mainBefore = test::ReadFile(book);
    const std::string walBefore = test::ReadFile(book + "-wal");

    std::vector<BookContact> contacts;
    std::string error;
    ASSERT_TRUE(ReadMailClientBook(book, contacts, &error)) << error;
    // Two contacts mean the reader saw the row that exists only in the WAL.
    ASSERT_EQ(contacts.size(), 2u);
    EXPECT_EQ(contacts[1].email, "new@example.com");
    EXPECT_EQ(test::ReadFile(book), mainBefore);
    // Neither the main file nor the WAL changes during the read.
    EXPECT_EQ(test::ReadFile(book + "-wal"), walBefore);
    sqlite3_close(writer);
}

TEST(AddressBooks, ProfilesIniWithAbsoluteAndMissingProfiles) {
    const std::string root = test::FreshFolder("ini");
    const std::string absolute = test::FreshFolder("abs-profile");
    test::WriteMailClientBook(absolute + "abook.sqlite", {Card{{"PrimaryEmail", "a@example.com"}}});
    // Profile1 is absolute and holds a book, Profile0 is relative and points to a missing folder,
    // and the Path under General is not a profile.
    test::WriteFile(root + "profiles.ini",
                    "[Profile1]\nIsRelative=0\nPath=" + absolute +
                        "\n[Profile0]\nIsRelative=1\nPath=gone.default\n[General]\nPath=ignored\n");
    // Only the book inside the existing profile is returned.
    EXPECT_EQ(MailClientBookFiles({root}), StringList{absolute + "abook.sqlite"});
    EXPECT_TRUE(MailClientBookFiles({root + "none"}).empty());
}

TEST(AddressBooks, UserPlacesAndTheContactsFolderSetting) {
    const std::string home = getenv("HOME");
    auto store = store::SettingsStore::Open(test::FreshFolder("st") + "s.sqlite");
    // With no contacts-folder setting stored, the places default to folders under HOME.
    AddressBookPlaces places = AddressBookPlaces::ForUser(store.get());
    EXPECT_EQ(places.contactsFolder, home + "/Contacts");
    EXPECT_EQ(places.mailClientFolders.front(), home + "/.thunderbird");
    auto key =
        store->OpenKey(store::Root::CurrentUser, "Software\\Brennix' OrvelGuard\\Settings", true);
    // A stored contacts-folder value overrides the HOME default.
    store->WriteString(*key, kContactsFolderValue, "/srv/cards");
    EXPECT_EQ(AddressBookPlaces::ForUser(store.get()).contactsFolder, "/srv/cards");
}

}  // namespace
}  // namespace orvel
