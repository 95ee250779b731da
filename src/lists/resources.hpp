// The program's built-in data resources: the six topic dictionaries, stored
// scrambled (see scramble.hpp) in byte arrays compiled into the program.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace orvel {

struct Resource {
    std::string_view name;   // "DICTAD", "DictIT", ...
    std::string_view bytes;  // scrambled list text
};

// A set of named resources; names are matched exactly, as resource names of
// the program file are.
class ResourceSet {
  public:
    ResourceSet() = default;
    explicit ResourceSet(std::vector<Resource> items) : items_(std::move(items)) {}
    // Nullptr when there is no resource of that name.
    const Resource* Find(std::string_view name) const;
    const std::vector<Resource>& Items() const { return items_; }

  private:
    std::vector<Resource> items_;
};

// The resources built into this program.
const ResourceSet& EmbeddedResources();

}  // namespace orvel
