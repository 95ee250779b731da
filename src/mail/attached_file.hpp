// The attachments of a message: name, encoded lines, decoded bytes.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/text.hpp"

namespace orvel {

struct TAttachedFile {
    std::string FileName;
    StringList Encoded;  // input of the decoders
    std::string Body;    // decoded content (bytes)

    // Decode Encoded into Body. DecodeUU throws std::runtime_error("Oops...")
    // on a character outside the uuencode alphabet.
    void DecodeBase64();
    void DecodeUU();
    // Copies the decoded content into a stream (saving an attachment).
    void SaveToStream(std::ostream& out) const {
        out.write(Body.data(), static_cast<std::streamsize>(Body.size()));
    }
};

class TAttachedFiles {
  public:
    // Appends an item named after the part of `name` behind its last path separator.
    TAttachedFile& Add(const std::string& name);
    std::size_t Count() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }
    TAttachedFile& operator[](std::size_t i) { return items_[i]; }
    const TAttachedFile& operator[](std::size_t i) const { return items_[i]; }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

  private:
    std::vector<TAttachedFile> items_;
};

}  // namespace orvel
