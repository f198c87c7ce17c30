#pragma once
// Named assets (materials, textures, sprites, sounds, fonts) shared by reference. Scene files
// name them; the catalogue resolves the names.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/core/Fields.h"

namespace sky {

class Asset {
public:
    virtual ~Asset() = default;
    std::string name;
};

// Assets by name and type. Loaders (the render and audio models) fill it; a resolver may
// create an asset on first request.
class AssetCatalog {
public:
    void Add(std::shared_ptr<Asset> asset, const std::type_info& type);
    template <class T>
    void Add(std::shared_ptr<T> asset) {
        Add(std::static_pointer_cast<Asset>(asset), typeid(T));
    }
    std::shared_ptr<Asset> Find(const std::string& name, const std::type_info& type) const;
    template <class T>
    std::shared_ptr<T> Find(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(Find(name, typeid(T)));
    }
    void Clear() { assets_.clear(); }
    // Takes every asset of `other` (replacing ones of the same name and type).
    void Merge(const AssetCatalog& other) {
        for (auto& [k, a] : other.assets_) assets_[k] = a;
    }
    std::size_t size() const { return assets_.size(); }

    // Asked when a name is not yet in the catalogue (lazy generation).
    using Resolver =
        std::function<std::shared_ptr<Asset>(const std::string&, const std::type_info&)>;
    void SetResolver(Resolver r) { resolver_ = std::move(r); }

private:
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> assets_;
    Resolver resolver_;
};

template <class T>
RefField MakeAssetRefField(std::shared_ptr<T>& ptr) {
    static_assert(std::is_base_of_v<Asset, T>, "shared_ptr fields must point to assets");
    RefField f;
    f.kind = RefField::Kind::Asset;
    f.target = &typeid(T);
    f.getObject = []() -> Object* { return nullptr; };
    f.getComponent = []() -> Component* { return nullptr; };
    f.getAsset = [&ptr]() -> std::shared_ptr<Asset> { return ptr; };
    f.setAsset = [&ptr](const std::shared_ptr<Asset>& a) {
        if (!a) {
            ptr.reset();
            return true;
        }
        auto t = std::dynamic_pointer_cast<T>(a);
        ptr = t;
        return t != nullptr;
    };
    return f;
}

}  // namespace sky
