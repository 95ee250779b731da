/*
 * Looks up a resource by linear scan with an exact name match; the first match wins.
 */
#include "lists/resources.hpp"

namespace orvel {

const Resource* ResourceSet::Find(std::string_view name) const {
    for (const auto& r : items_)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace orvel
