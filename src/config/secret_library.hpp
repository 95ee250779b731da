// libsecret (and the GLib functions its objects need), loaded when the
// keyring is first opened. Linking it would load GLib, GObject and GIO at
// every start of every program, also for the commands that never touch a
// password.
//
// Only the types come from the headers; every call goes through the table,
// since several GLib and libsecret names are macros or inline functions
// there. The members carry the C names without their "g_"/"secret_" prefix
// (g_free and g_strdup become `free` and `strdup`).
#pragma once

#include <libsecret/secret.h>

#include <string>

namespace orvel::config {

struct SecretLibrary {
    // GLib and GObject.
    decltype(&::g_error_free) error_free = nullptr;
    decltype(&::g_object_unref) object_unref = nullptr;
    decltype(&::g_hash_table_new_full) hash_table_new_full = nullptr;
    decltype(&::g_hash_table_insert) hash_table_insert = nullptr;
    decltype(&::g_hash_table_lookup) hash_table_lookup = nullptr;
    decltype(&::g_hash_table_unref) hash_table_unref = nullptr;
    decltype(&::g_list_free_full) list_free_full = nullptr;
    decltype(&::g_str_hash) str_hash = nullptr;
    decltype(&::g_str_equal) str_equal = nullptr;
    decltype(&::g_free) free = nullptr;
    decltype(&::g_strdup) strdup = nullptr;
    // libsecret.
    decltype(&::secret_service_get_sync) service_get_sync = nullptr;
    decltype(&::secret_service_search_sync) service_search_sync = nullptr;
    decltype(&::secret_service_store_sync) service_store_sync = nullptr;
    decltype(&::secret_collection_for_alias_sync) collection_for_alias_sync = nullptr;
    decltype(&::secret_collection_get_locked) collection_get_locked = nullptr;
    decltype(&::secret_item_get_attributes) item_get_attributes = nullptr;
    decltype(&::secret_item_get_locked) item_get_locked = nullptr;
    decltype(&::secret_item_get_secret) item_get_secret = nullptr;
    decltype(&::secret_item_delete_sync) item_delete_sync = nullptr;
    decltype(&::secret_value_new) value_new = nullptr;
    decltype(&::secret_value_get) value_get = nullptr;
    decltype(&::secret_value_unref) value_unref = nullptr;
};

// The library's file name, as its error texts name it. GLib and GObject come
// with it, and their functions are found through it.
inline constexpr const char* kSecretLibraryName = "libsecret-1.so.0";

// libsecret, loaded at the first call; null when it (or one of the functions)
// could not be loaded, with the reason, naming the library, in *why. Later
// calls give the same answer without trying again.
const SecretLibrary* LoadSecretLibrary(std::string* why);

}  // namespace orvel::config
