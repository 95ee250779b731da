#include "config/keyring.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string_view>
#include <tuple>

#include "common/integer.hpp"
#include "common/text.hpp"
#include "config/secret_library.hpp"

namespace orvel::config {

namespace {

// The loaded library. Called only where an object of it exists, which
// OpenDesktopKeyring makes only after the library was loaded.
const SecretLibrary& Secret() { return *LoadSecretLibrary(nullptr); }

// Owners for the GLib objects libsecret hands out.
struct GErrorFree {
    void operator()(GError* e) const { Secret().error_free(e); }
};
struct GObjectUnref {
    void operator()(gpointer o) const { Secret().object_unref(o); }
};
struct HashTableUnref {
    void operator()(GHashTable* t) const { Secret().hash_table_unref(t); }
};
struct ItemListFree {
    void operator()(GList* l) const { Secret().list_free_full(l, Secret().object_unref); }
};
struct SecretValueUnref {
    void operator()(SecretValue* v) const { Secret().value_unref(v); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, GObjectUnref>;
using TablePtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ItemsPtr = std::unique_ptr<GList, ItemListFree>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

const SecretSchema* Schema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = kKeyringSchema;
        s.flags = SECRET_SCHEMA_NONE;
        s.attributes[0] = {"slot", SECRET_SCHEMA_ATTRIBUTE_INTEGER};
        s.attributes[1] = {"address", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[2] = {"server", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[3] = {"user", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

TablePtr NewTable() {
    return TablePtr(Secret().hash_table_new_full(Secret().str_hash, Secret().str_equal,
                                                 Secret().free, Secret().free));
}

void Put(GHashTable* t, const char* name, const std::string& value) {
    Secret().hash_table_insert(t, Secret().strdup(name), Secret().strdup(value.c_str()));
}

TablePtr SlotAttributes(int slot) {
    TablePtr t = NewTable();
    Put(t.get(), "slot", std::to_string(slot));
    return t;
}

TablePtr Attributes(const VaultKey& key) {
    TablePtr t = SlotAttributes(key.slot);
    Put(t.get(), "address", key.address);
    Put(t.get(), "server", key.server);
    Put(t.get(), "user", key.user);
    return t;
}

std::string Attribute(GHashTable* t, const char* name) {
    const auto* v = static_cast<const char*>(Secret().hash_table_lookup(t, name));
    return v ? v : "";
}

class SecretServiceVault : public PasswordVault {
  public:
    explicit SecretServiceVault(ServicePtr service) : service_(std::move(service)) {}

    std::optional<std::string> Read(const VaultKey& key) override {
        // A start reads every account: one search for all our entries
        // answers them all, where a search per account would cost a round
        // trip each.
        if (!entries_ && !LoadEntries()) return std::nullopt;
        error_.clear();
        const auto it = entries_->find(KeyOf(key));
        if (it == entries_->end()) {
            error_ = "the keyring holds no password for this account";
            return std::nullopt;
        }
        if (!it->second) error_ = "the keyring entry is locked";
        return it->second;
    }

    bool Write(const VaultKey& key, std::string_view password) override {
        entries_.reset();
        // Storing into a locked or missing default collection would ask the
        // user to unlock or create one; refuse instead and let the store keep it.
        GError* raw = nullptr;
        CollectionPtr collection(Secret().collection_for_alias_sync(
            service_.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
        if (!collection) return Fail(raw, "the keyring has no default collection");
        if (Secret().collection_get_locked(collection.get())) {
            error_ = "the keyring is locked";
            return false;
        }
        ValuePtr value(Secret().value_new(password.data(), static_cast<gssize>(password.size()),
                                          "text/plain"));
        const std::string label = "Orvel Guard: POP3 password of " + key.user + " at " +
                                  key.server + " (account #" + std::to_string(key.slot) + ")";
        const gboolean ok = Secret().service_store_sync(
            service_.get(), Schema(), Attributes(key).get(), SECRET_COLLECTION_DEFAULT,
            label.c_str(), value.get(), nullptr, &raw);
        return ok ? true : Fail(raw, "the keyring did not take the password");
    }

    bool RemoveOthers(const VaultKey& key, bool keep) override {
        entries_.reset();
        ItemsPtr items = Search(SlotAttributes(key.slot).get(), SECRET_SEARCH_ALL);
        if (!error_.empty()) return false;
        bool ok = true;
        for (GList* l = items.get(); l; l = l->next) {
            SecretItem* item = static_cast<SecretItem*>(l->data);
            if (keep) {
                TablePtr a(Secret().item_get_attributes(item));
                const VaultKey found{key.slot, Attribute(a.get(), "address"),
                                     Attribute(a.get(), "server"), Attribute(a.get(), "user")};
                if (found == key) continue;
            }
            if (Secret().item_get_locked(item)) continue;  // out of reach; no dialog
            GError* raw = nullptr;
            if (!Secret().item_delete_sync(item, nullptr, &raw))
                ok = Fail(raw, "the keyring did not remove an old entry");
        }
        return ok;
    }

    std::string LastError() const override { return error_; }

  private:
    using Id = std::tuple<int, std::string, std::string, std::string>;
    ServicePtr service_;
    std::string error_;
    // Every entry of our schema as the keyring gave it (nullopt: locked);
    // dropped at every change, so it never outlives what it mirrors.
    std::optional<std::map<Id, std::optional<std::string>>> entries_;

    static Id KeyOf(const VaultKey& k) { return {k.slot, k.address, k.server, k.user}; }

    bool LoadEntries() {
        // No SECRET_SEARCH_UNLOCK: a locked entry is out of reach, not a dialog.
        TablePtr any = NewTable();
        ItemsPtr items = Search(any.get(), SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
        if (!error_.empty()) return false;
        entries_.emplace();
        for (GList* l = items.get(); l; l = l->next) {
            SecretItem* item = static_cast<SecretItem*>(l->data);
            TablePtr a(Secret().item_get_attributes(item));
            const int slot = ParseInteger<int>(Attribute(a.get(), "slot")).value_or(0);
            const Id id{slot, Attribute(a.get(), "address"), Attribute(a.get(), "server"),
                        Attribute(a.get(), "user")};
            ValuePtr value(Secret().item_get_secret(item));
            auto& entry = (*entries_)[id];
            if (!value || entry) continue;  // an unlocked copy wins over a locked one
            gsize length = 0;
            const gchar* bytes = Secret().value_get(value.get(), &length);
            entry = std::string(bytes, length);
        }
        return true;
    }

    // The matching items (null when none); error_ says whether the search failed.
    ItemsPtr Search(GHashTable* attributes, int flags) {
        error_.clear();
        GError* raw = nullptr;
        ItemsPtr items(Secret().service_search_sync(service_.get(), Schema(), attributes,
                                                    static_cast<SecretSearchFlags>(flags), nullptr,
                                                    &raw));
        if (raw) {
            Fail(raw, "the keyring could not be searched");
            return nullptr;
        }
        return items;
    }

    bool Fail(GError* raw, const char* what) {
        ErrorPtr e(raw);
        error_ = what;
        if (e && e->message) error_ += std::string(": ") + e->message;
        return false;
    }
};

bool SessionBusNamed() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return false;
    struct stat st {};
    const std::string bus = std::string(runtime) + "/bus";
    return stat(bus.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

}  // namespace

std::unique_ptr<PasswordVault> OpenDesktopKeyring(std::string* why) {
    const char* setting = std::getenv("ORVEL_KEYRING");
    if (setting && EqualsNoCase(setting, "off")) {
        if (why) *why = "the keyring is turned off (ORVEL_KEYRING=off)";
        return nullptr;
    }
    // Without a session bus GLib would try to start one (X11 autolaunch);
    // a check from cron or a test must not leave such a bus behind.
    if (!SessionBusNamed()) {
        if (why) *why = "no keyring: this session has no D-Bus session bus";
        return nullptr;
    }
    // Loaded only now: a start without a session bus never pays for it.
    std::string missing;
    const SecretLibrary* secret = LoadSecretLibrary(&missing);
    if (!secret) {
        if (why) *why = "no keyring: " + missing;
        return nullptr;
    }
    // Opening a session proves that a Secret Service answers, not only that
    // a session bus exists.
    GError* raw = nullptr;
    ServicePtr service(secret->service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    ErrorPtr error(raw);
    if (!service) {
        if (why)
            *why = std::string("no keyring (Secret Service) in this session") +
                   (error && error->message ? std::string(": ") + error->message : "");
        return nullptr;
    }
    return std::make_unique<SecretServiceVault>(std::move(service));
}

}  // namespace orvel::config
