#pragma once
// Reading a stored look back: every choice is kept as its table position + 1, so 0 means that
// nothing was chosen. An applier stops at the first step whose choice has no entry.
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/store/Prefs.h"

namespace skyshift {

// The entry that `key` points at, or nullptr: quietly when nothing is stored, with a log line
// naming the key when the stored value lies outside the table.
template <class T>
T* StoredEntry(std::vector<T>& table, const std::string& key, const char* tableName) {
    const int stored = sky::Prefs::GetInt(key);
    if (stored == 0) return nullptr;
    if (stored < 1 || stored > static_cast<int>(table.size())) {
        sky::log::Warn("garage: \"{}\" holds {}, outside {} (size {}); the look stops there", key,
                       stored, tableName, table.size());
        return nullptr;
    }
    return &table[static_cast<std::size_t>(stored - 1)];
}

// Switches on the sticker child that `key` points at among the "Chassis/Body/Stickers" children
// of `model`. False when the key is set but no such child exists (logged); 0 shows nothing.
bool ShowStoredSticker(sky::Object& model, const std::string& key);

}  // namespace skyshift
