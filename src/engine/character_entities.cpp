#include "engine/character_entities.h"

#include <array>
#include <cstring>

namespace quarvel {

namespace {

struct Entity {
  std::string_view reference;  // from the "&" to the ";"
  char character;
};

constexpr std::array kEntities = {
    Entity{"&amp;", '&'}, Entity{"&apos;", '\''}, Entity{"&quot;", '"'},
    Entity{"&lt;", '<'},  Entity{"&gt;", '>'},
};

// The entity that text begins with, or nullptr.
const Entity* EntityAt(std::string_view text) {
  for (const Entity& entity : kEntities) {
    if (text.starts_with(entity.reference)) return &entity;
  }
  return nullptr;
}

}  // namespace

void DecodeCharacterEntitiesFrom(std::string& text, std::size_t firstAmpersand) {
  char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t write = firstAmpersand;
  std::size_t read = firstAmpersand;
  while (read < size) {
    // read stands on an "&": decode it or keep it, then copy up to the next one.
    const Entity* entity = EntityAt(std::string_view(data + read, size - read));
    if (entity != nullptr) {
      data[write++] = entity->character;
      read += entity->reference.size();
    } else {
      data[write++] = data[read++];
    }
    std::size_t next = FindChar(std::string_view(data, size), '&', read);
    if (next == std::string_view::npos) next = size;
    std::memmove(data + write, data + read, next - read);
    write += next - read;
    read = next;
  }
  text.resize(write);
}

}  // namespace quarvel
