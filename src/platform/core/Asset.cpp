#include "platform/core/Asset.h"

namespace sky {

void AssetCatalog::Add(std::shared_ptr<Asset> asset, const std::type_info& type) {
    std::string n = asset->name;
    assets_[{std::type_index(type), n}] = std::move(asset);
}

std::shared_ptr<Asset> AssetCatalog::Find(const std::string& name,
                                          const std::type_info& type) const {
    auto it = assets_.find({std::type_index(type), name});
    if (it != assets_.end()) return it->second;
    // A derived type asked for by a base (e.g. any Asset): look through every entry.
    for (auto& [key, a] : assets_)
        if (key.second == name && type == typeid(Asset)) return a;
    if (resolver_) {
        if (auto a = resolver_(name, type)) {
            const_cast<AssetCatalog*>(this)->assets_[{std::type_index(type), name}] = a;
            return a;
        }
    }
    return nullptr;
}

}  // namespace sky
