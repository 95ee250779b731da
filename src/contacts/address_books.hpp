// The user's address books: the senders the verdict protects.
//
// Two sources, under the item names the settings keep:
// - "Microsoft Outlook Express": the desktop mail client's address books,
//   Thunderbird's abook*.sqlite and history.sqlite of every profile that a
//   profiles.ini lists (read while Thunderbird runs: immutable, read-only);
// - "Microsoft Outlook": vCard contacts, the .vcf files of the contacts
//   folder and Evolution's local address book when it exists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/observer_slot.hpp"
#include "common/sorted_list.hpp"
#include "common/text.hpp"

namespace orvel {

namespace store {
class SettingsStore;
}

inline constexpr std::string_view kOutlookExpressOrigin = "Outlook Expr.";
inline constexpr std::string_view kOutlookOrigin = "MS Outlook";
inline constexpr std::string_view kAddressBooksInitialCaption = "Protect These Names";
inline constexpr std::string_view kProtectedSuffix = " addresses protected";
// The Settings value naming the vCard folder (default ~/Contacts).
inline constexpr const char* kContactsFolderValue = "Contacts Folder";

// One row of the "Address Book(s)" page.
struct AddressRow {
    std::string origin;  // kOutlookExpressOrigin or kOutlookOrigin
    std::string fullName;
    std::string email;
    std::string file;  // the book it came from
};

// Where the books are read from.
struct AddressBookPlaces {
    // Folders holding a profiles.ini (Thunderbird's own, its snap's and flatpak's).
    StringList mailClientFolders;
    std::string contactsFolder;  // .vcf files, read with their subfolders
    std::string evolutionBook;   // Evolution's contacts.db
    // The user's places; `store` (may be null) gives the contacts folder.
    static AddressBookPlaces ForUser(store::SettingsStore* store);
};

// The address-book files of the Thunderbird profiles below `folders`.
StringList MailClientBookFiles(const StringList& folders);

// One contact as a source gives it.
struct BookContact {
    std::string name;
    std::string email;
};
// The contacts of one Thunderbird address-book file, in its order; false
// (with `error`) when it cannot be read.
bool ReadMailClientBook(const std::string& path, std::vector<BookContact>& out, std::string* error);

class AddressBooksObserver {
  public:
    virtual ~AddressBooksObserver() = default;
    // The rows, the list and the caption were loaded again.
    virtual void AddressBooksLoaded() = 0;
};

class AddressBooks {
  public:
    // `LoadOutlook`: empties the rows and the list and reads each ticked
    // source. A contact of the mail client's books needs an address; a
    // vCard contact needs a name and an address. Rows are ordered by origin,
    // descending; the list keeps each address once (A-Z case ignored).
    void LoadOutlook(bool outlook, bool outlookExpress, const AddressBookPlaces& places);

    const std::vector<AddressRow>& Rows() const { return rows_; }
    // The address-book list the verdict consults.
    const StringList& Addresses() const { return addresses_.Lines(); }
    const std::string& Caption() const { return caption_; }
    // Files that could not be read at the last load ("path: reason").
    const StringList& Problems() const { return problems_; }
    // The folder of the address-book file of the mail client (empty when
    // none was found): what a double-click on its item opens.
    std::string MailClientBookFolder() const;
    const AddressBookPlaces& Places() const { return places_; }

    void SetObserver(AddressBooksObserver* observer) { observer_.Set(observer); }

  private:
    void AddRow(std::string_view origin, std::string name, std::string email,
                const std::string& file);
    void LoadMailClientBooks();
    void LoadVCards();

    AddressBookPlaces places_;
    std::vector<AddressRow> rows_;
    SortedStringList addresses_{SortedStringList::Duplicates::Ignore};
    std::string caption_{kAddressBooksInitialCaption};
    StringList problems_;
    StringList mailClientFiles_;
    ObserverSlot<AddressBooksObserver> observer_;
};

}  // namespace orvel
