/*
 * Draws one ImGui window over the running game: a clickable tree of the objects in the active and
 * persistent scenes, then text dumps of the picked object, the game state and the store. The text
 * is built anew on each call, and the pick alone is kept between frames, in selected_. The tree
 * comes first, so a click in it already shows in the dump below in the same frame.
 */
#include "app/window/Inspector.h"

#include <imgui.h>

#include <string>

#include "app/GameGlue.h"
#include "app/console/Inspect.h"
#include "platform/core/JsonText.h"
#include "platform/core/SceneLoader.h"

namespace skyshift::window {

using namespace sky;

void Inspector::Draw(GameHost& game) {
    Object* selected = selected_.get();  // none once that object is gone (a scene change)
    Runtime& rt = game.rt();
    ImGui::SetNextWindowSize(ImVec2(520, 640), ImGuiCond_FirstUseEver);
    // Begin returns false while the window is collapsed, and ImGui wants End called even then.
    if (!ImGui::Begin("Inspector (F1)")) {
        ImGui::End();
        return;
    }
    if (ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
        auto walk = [&](auto& self, Object& o) -> void {
            ImGuiTreeNodeFlags f = ImGuiTreeNodeFlags_OpenOnArrow |
                                   (o.children().empty() ? ImGuiTreeNodeFlags_Leaf : 0);
            if (&o == selected) f |= ImGuiTreeNodeFlags_Selected;
            // ImGui does not show what follows ##, so the path goes into the row's ID unseen.
            const std::string label =
                o.name() + (o.activeInHierarchy() ? "" : " (inactive)") + "##" + o.path();
            const bool open = ImGui::TreeNodeEx(label.c_str(), f);
            if (ImGui::IsItemClicked()) {
                selected = &o;
                selected_ = Ref<Object>(&o);
            }
            // A leaf also reports open, so it needs its TreePop as well.
            if (open) {
                for (auto& c : o.children()) self(self, *c);
                ImGui::TreePop();
            }
        };
        for (auto& r : rt.activeScene().roots()) walk(walk, *r);
        for (auto& r : rt.persistentScene().roots()) walk(walk, *r);
    }
    if (selected && ImGui::CollapsingHeader("Selected", ImGuiTreeNodeFlags_DefaultOpen)) {
        const std::string text = DumpJson(console::ObjectToJson(*selected), 2);
        ImGui::TextUnformatted(text.c_str());
    }
    if (ImGui::CollapsingHeader("Game state")) {
        for (auto& [name, visit] : GameStateRoots()) {
            const std::string text = name + " " + DumpJson(VisitToJson(visit, rt), 2);
            ImGui::TextUnformatted(text.c_str());
        }
    }
    if (ImGui::CollapsingHeader("Store")) {
        for (auto& e : game.store().All()) {
            // to_string writes six decimals, so 0.5 reads 0.500000.
            std::string v = e.type == PreferenceStore::Type::Int     ? std::to_string(e.i)
                            : e.type == PreferenceStore::Type::Float ? std::to_string(e.f)
                                                                     : "\"" + e.s + "\"";
            ImGui::Text("%s = %s", e.key.c_str(), v.c_str());
        }
    }
    ImGui::End();
}

}  // namespace skyshift::window
