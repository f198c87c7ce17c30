/*
 * Forwards preference reads and writes to the store of the current Runtime, which is looked up
 * afresh on each call, so nothing is cached here.
 */
#include "platform/store/Prefs.h"

#include "platform/core/Runtime.h"
#include "platform/store/PreferenceStore.h"

namespace sky {

PreferenceStore& Prefs::Store(Runtime& rt) {
    if (auto* s = rt.service<PreferenceStore>()) return *s;
    std::shared_ptr<PreferenceStore> mem = PreferenceStore::InMemory();
    // The store is registered before it is returned, so that later calls find this one and what
    // was set in it; a new empty store per call would lose the values.
    rt.Provide<PreferenceStore>(mem);
    return *mem;
}
PreferenceStore& Prefs::Store() {
    return Store(Runtime::Current());
}

int Prefs::GetInt(std::string_view k, int d) {
    return Store().GetInt(k, d);
}
float Prefs::GetFloat(std::string_view k, float d) {
    return Store().GetFloat(k, d);
}
std::string Prefs::GetString(std::string_view k, std::string_view d) {
    return Store().GetString(k, d);
}
bool Prefs::HasKey(std::string_view k) {
    return Store().HasKey(k);
}
void Prefs::SetInt(std::string_view k, int v) {
    Store().SetInt(k, v);
}
void Prefs::SetFloat(std::string_view k, float v) {
    Store().SetFloat(k, v);
}
void Prefs::SetString(std::string_view k, std::string_view v) {
    Store().SetString(k, v);
}
void Prefs::DeleteKey(std::string_view k) {
    Store().DeleteKey(k);
}
void Prefs::Save() {
    Store().Save();
}

}  // namespace sky
