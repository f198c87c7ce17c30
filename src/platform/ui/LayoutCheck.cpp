#include "platform/ui/LayoutCheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Catalogue.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UISystem.h"

namespace sky {

namespace {

using Quad = std::array<Vec2, 4>;  // screen pixels

struct Element {
    Object* object = nullptr;  // null for an immediate-mode label
    std::string name;
    Quad quad;
    Rect box;  // screen pixels, axis-aligned bounds
    bool text = false, pointer = false, image = false, button = false;
    float imageAlpha = 0;
    bool blocks = false;  // an image that takes the pointer
    bool masked = false;
    Rect clip;  // screen pixels, when masked
    std::size_t order = 0;
};

Quad QuadOf(const Rect& r) {
    return {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x + r.width, r.y + r.height},
            Vec2{r.x, r.y + r.height}};
}

Rect BoundsOf(const Quad& q) {
    Vec2 lo = q[0], hi = q[0];
    for (const Vec2& p : q) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// How deep two convex quads overlap: the smallest overlap of their projections over the edge
// normals of both (0 or less: they do not overlap).
float OverlapDepth(const Quad& a, const Quad& b) {
    float depth = 1e30f;
    for (const Quad* q : {&a, &b})
        for (int i = 0; i < 4; ++i) {
            const Vec2 e = (*q)[(i + 1) % 4] - (*q)[i];
            const float len = std::sqrt(e.x * e.x + e.y * e.y);
            if (len < 1e-6f) return 0;
            const Vec2 n{-e.y / len, e.x / len};
            float a0 = 1e30f, a1 = -1e30f, b0 = 1e30f, b1 = -1e30f;
            for (const Vec2& p : a) {
                const float d = n.x * p.x + n.y * p.y;
                a0 = std::min(a0, d);
                a1 = std::max(a1, d);
            }
            for (const Vec2& p : b) {
                const float d = n.x * p.x + n.y * p.y;
                b0 = std::min(b0, d);
                b1 = std::max(b1, d);
            }
            depth = std::min(depth, std::min(a1, b1) - std::max(a0, b0));
        }
    return depth;
}

bool Inside(const Rect& inner, const Rect& outer, float tol) {
    return inner.x >= outer.x - tol && inner.y >= outer.y - tol &&
           inner.x + inner.width <= outer.x + outer.width + tol &&
           inner.y + inner.height <= outer.y + outer.height + tol;
}

bool Holds(const Object* ancestor, const Object* o) {
    if (!ancestor || !o) return false;
    for (const Object* p = o->parent(); p; p = p->parent())
        if (p == ancestor) return true;
    return false;
}

bool TakesPointer(const Object& o) {
    for (auto& c : o.components())
        if ((c->phases() & phase::Pointer) && c->isActiveAndEnabled()) return true;
    return false;
}

std::string Size(const Rect& r) {
    return fmt::format("{:.0f} x {:.0f}", r.width, r.height);
}

}  // namespace

std::vector<std::string> CheckLayout(Runtime& rt, const GlyphAdvance& advance,
                                     const LayoutCheckOptions& options) {
    UISystem& ui = UISystem::Of(rt);
    const float tol = options.tolerance;
    const float k = ui.Scale();
    const Rect screen{0, 0, ui.screenSize.x, ui.screenSize.y};
    const std::string at = fmt::format("at {:.0f}x{:.0f}", screen.width, screen.height);
    std::vector<std::string> out;

    auto toScreen = [&](const Quad& canvas) {
        Quad q;
        for (int i = 0; i < 4; ++i)
            q[static_cast<std::size_t>(i)] = ui.CanvasToScreen(canvas[static_cast<std::size_t>(i)]);
        return q;
    };

    std::vector<Element> elements;
    for (Object* o : ui.DrawOrder()) {
        auto* rect = o->GetComponent<RectTransform>();
        const CanvasPlacement place = rect->placement();
        if (std::abs(place.rect.width * k) < 0.5f || std::abs(place.rect.height * k) < 0.5f)
            continue;  // scaled away
        const float alpha = UISystem::GroupAlpha(*o);
        if (alpha < 0.02f) continue;
        Element e;
        e.object = o;
        e.name = o->path();
        e.quad = toScreen(place.corners());
        e.box = BoundsOf(e.quad);
        e.order = elements.size();
        if (auto* t = o->GetComponent<Text>();
            t && t->enabled() && !t->text.empty() && t->color.a * alpha > 0.02f)
            e.text = true;
        if (auto* img = o->GetComponent<Image>();
            img && img->enabled() && img->color.a * alpha > 0.02f) {
            e.image = true;
            e.imageAlpha = img->color.a * alpha * (img->sprite ? img->sprite->tint.a : 1.f);
            bool blocks = img->raycastTarget;
            for (const Object* p = o; p && blocks; p = p->parent())
                if (auto* g = p->GetComponent<CanvasGroup>();
                    g && g->enabled() && !g->blocksRaycasts)
                    blocks = false;
            e.blocks = blocks;
        }
        e.pointer = TakesPointer(*o);
        e.button = o->GetComponent<Button>() != nullptr;
        // A disc reaches only as far as its circle, whichever way it is turned (a wheel).
        if (auto* img = o->GetComponent<Image>(); e.image && !e.text && !e.pointer && img->sprite &&
                                                  img->sprite->texture &&
                                                  img->sprite->texture->IsDisc()) {
            const Vec2 c = (e.quad[0] + e.quad[2]) * 0.5f;
            const float r =
                std::min(std::abs(place.rect.width), std::abs(place.rect.height)) * k / 2;
            e.box = Rect{c.x - r, c.y - r, 2 * r, 2 * r};
        }
        if (Rect c; UISystem::ClipRect(*o, &c)) {
            e.masked = true;
            const Vec2 a = ui.CanvasToScreen({c.x, c.y + c.height}),
                       b = ui.CanvasToScreen({c.x + c.width, c.y});
            e.clip = Rect{a.x, a.y, b.x - a.x, b.y - a.y};
            // Wholly cut away by its mask: not seen.
            if (e.box.x >= e.clip.x + e.clip.width || e.box.x + e.box.width <= e.clip.x ||
                e.box.y >= e.clip.y + e.clip.height || e.box.y + e.box.height <= e.clip.y)
                continue;
            // What shows of it is what lies inside the mask.
            const float x0 = std::max(e.box.x, e.clip.x), y0 = std::max(e.box.y, e.clip.y);
            const float x1 = std::min(e.box.x + e.box.width, e.clip.x + e.clip.width);
            const float y1 = std::min(e.box.y + e.box.height, e.clip.y + e.clip.height);
            e.box = Rect{x0, y0, x1 - x0, y1 - y0};
            e.quad = QuadOf(e.box);
        }
        if (!e.text && !e.pointer && !e.image) continue;
        // Wholly off the screen: put away (a panel slid out), not seen.
        if (e.box.x >= screen.width || e.box.x + e.box.width <= 0 || e.box.y >= screen.height ||
            e.box.y + e.box.height <= 0)
            continue;
        elements.push_back(e);

        // Text that does not fit its rectangle, laid out as the renderer lays it out.
        if (e.text) {
            auto* t = o->GetComponent<Text>();
            const float w = place.rect.width * k, h = place.rect.height * k;
            const std::string& shown = Catalogue::Of(rt).Text(t->text);
            const float size = GrownPixelSize(
                shown, static_cast<float>(t->fontSize) * k * o->transform().lossyScale().y,
                ui.textScale, w, h, advance);
            const float wrap = WrapsWords(shown) ? std::max(1.f, w) : 0.f;
            const TextBlock block = LayOutText(shown, size, wrap, advance);
            if (block.width > w + tol || block.height > h + tol)
                out.push_back(
                    fmt::format("{}: {}: the text \"{}\" needs {:.0f} x {:.0f} px, its rectangle "
                                "is {:.0f} x {:.0f}",
                                at, e.name, shown, block.width, block.height, w, h));
        }
    }
    // The frame's immediate-mode labels, over everything.
    for (const GuiLabel& l : Gui::Of(rt).labels()) {
        if (l.text.empty() || l.style.color.a < 0.02f) continue;
        Element e;
        e.name = fmt::format("the label \"{}\"", l.text);
        // A label is as large as its text (its rectangle only places it).
        const TextBlock block = LayOutText(Catalogue::Of(rt).Text(l.text),
                                           static_cast<float>(l.style.fontSize), 0, advance);
        const int al = static_cast<int>(l.style.alignment);
        float x = l.rect.x, y = l.rect.y;
        if (al % 3 == 1) x += (l.rect.width - block.width) / 2;
        if (al % 3 == 2) x += l.rect.width - block.width;
        if (al / 3 == 1) y += (l.rect.height - block.height) / 2;
        if (al / 3 == 2) y += l.rect.height - block.height;
        e.box = Rect{x, y, block.width, block.height};
        e.quad = QuadOf(e.box);
        e.text = true;
        e.order = elements.size();
        elements.push_back(e);
    }

    // The house-ad banner, over everything: nothing to read or press may lie under it.
    const std::optional<Rect> banner = ui.BannerArea();
    if (banner) {
        Element e;
        e.name = "the ad banner";
        e.box = *banner;
        e.quad = QuadOf(e.box);
        e.text = true;
        e.order = elements.size();
        elements.push_back(e);
    }

    // Behind: under a later, blocking image that is full-screen (whatever of it is on the
    // screen) or that holds it whole and is opaque.
    auto behind = [&](const Element& e) {
        for (const Element& c : elements) {
            if (c.order <= e.order || !c.object || !e.object || !c.image || !c.blocks) continue;
            if (Holds(c.object, e.object) || Holds(e.object, c.object)) continue;
            if (Inside(screen, c.box, tol)) return true;
            if (Inside(e.box, c.box, tol) && c.imageAlpha >= 0.99f) return true;
        }
        return false;
    };
    std::vector<bool> hidden(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) hidden[i] = behind(elements[i]);

    // Off the screen (what a full-screen panel hides is not seen either way).
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (e.masked || hidden[i]) continue;
        if (!Inside(e.box, screen, tol))
            out.push_back(fmt::format("{}: {}: {} px at ({:.0f}, {:.0f}) runs off the screen", at,
                                      e.name, Size(e.box), e.box.x, e.box.y));
    }
    // Masks on the screen.
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (elements[i].masked && !hidden[i] && !Inside(elements[i].clip, screen, tol))
            out.push_back(
                fmt::format("{}: {}: its mask runs off the screen", at, elements[i].name));

    // Texts showing through a see-through panel.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& e = elements[i];
        if (!e.text || !e.object || hidden[i]) continue;
        for (const Element& c : elements) {
            if (c.order <= e.order || !c.object || !c.image || c.imageAlpha >= 0.99f ||
                c.imageAlpha < 0.3f)
                continue;
            if (Holds(c.object, e.object) || Holds(e.object, c.object) ||
                Inside(screen, c.box, tol))
                continue;
            // Only panels: a see-through image larger than the text, not a small icon over it.
            if (c.box.width * c.box.height < 4 * e.box.width * e.box.height) continue;
            if (OverlapDepth(e.quad, c.quad) > tol) {
                out.push_back(fmt::format("{}: {} shows through {}", at, e.name, c.name));
                break;
            }
        }
    }

    // A panel under the banner: it reads as cut off. Buttons are among the overlaps below;
    // full-screen backgrounds always pass under it.
    if (banner) {
        const Quad over = QuadOf(*banner);
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& e = elements[i];
            if (!e.image || !e.object || e.pointer || hidden[i] || e.imageAlpha < 0.3f ||
                Inside(screen, e.box, tol))
                continue;
            if (OverlapDepth(e.quad, over) > tol)
                out.push_back(fmt::format("{}: the ad banner covers part of {}", at, e.name));
        }
    }

    // Overlaps among texts and pointer elements.
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        if (!(a.text || a.pointer) || hidden[i]) continue;
        for (std::size_t j = i + 1; j < elements.size(); ++j) {
            const Element& b = elements[j];
            if (!(b.text || b.pointer) || hidden[j]) continue;
            if (!a.object && !b.object) continue;  // labels among themselves (a map's marks)
            if (Holds(a.object, b.object) || Holds(b.object, a.object)) continue;
            // A surface that is neither text nor button under the other, holding it whole, is
            // its background (a drag area behind the buttons).
            if (!a.text && !a.button && a.object && Inside(b.box, a.box, tol)) continue;
            // Copies of one popup stacked on one spot read as one.
            if (a.text && b.text && a.object && b.object && a.box.x == b.box.x &&
                a.box.y == b.box.y && a.box.width == b.box.width &&
                a.object->GetComponent<Text>()->text == b.object->GetComponent<Text>()->text)
                continue;
            const float d = OverlapDepth(a.quad, b.quad);
            if (d > tol)
                out.push_back(
                    fmt::format("{}: {} and {} overlap by {:.0f} px", at, a.name, b.name, d));
        }
    }
    return out;
}

}  // namespace sky
