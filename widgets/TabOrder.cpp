// The Tab order from the places of the controls.
#include "widgets/TabOrder.h"

#include <wx/window.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>

// Sorts rectangles into reading order and rearranges sibling windows in the toolkit's Tab chain to
// match. OrderTabByPlace gathers children and rectangles in parallel vectors, so an index from
// ShownOrder picks the same entry in both. RenewTabChainOf computes no order and only repeats a
// child's present position.
std::vector<size_t> ShownOrder(const std::vector<wxRect>& places)
{
    // Doubled middles keep the arithmetic in whole pixels.
    auto middle2 = [&](size_t i) { return 2 * places[i].y + places[i].height; };
    std::vector<size_t> order(places.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return middle2(a) < middle2(b); });
    std::vector<size_t> shown;
    for (size_t first = 0; first < order.size();) {
        const size_t anchor = order[first];
        size_t end = first + 1;
        // Middles are compared with the line's first place, not the previous one, so a gentle
        // staircase cannot merge into one line. Doubled middles 40 and 52 with heights 20 and 24
        // differ by 12, under 20, and share it.
        while (end < order.size()) {
            const size_t next = order[end];
            // At least 1, so zero-height places with equal middles still share a line.
            const int lower = std::max(1, std::min(places[anchor].height, places[next].height));
            if (std::abs(middle2(next) - middle2(anchor)) >= lower) break;
            ++end;
        }
        std::stable_sort(order.begin() + long(first), order.begin() + long(end),
                         [&](size_t a, size_t b) { return places[a].x < places[b].x; });
        shown.insert(shown.end(), order.begin() + long(first), order.begin() + long(end));
        first = end;
    }
    return shown;
}

void OrderTabByPlace(wxWindow* parent)
{
    // Copied first, since the moves below reorder the parent's own list.
    std::vector<wxWindow*> children;
    std::vector<wxRect> places;
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel()) continue;
        children.push_back(child);
        places.push_back(child->GetRect());
    }
    const std::vector<size_t> order = ShownOrder(places);
    bool inOrder = true;
    for (size_t i = 0; i < order.size(); ++i) inOrder = inOrder && order[i] == i;
    if (inOrder) return;
    // The first child stays; with order 2, 0, 1, child 0 goes behind 2, then 1 behind 0.
    for (size_t i = 1; i < order.size(); ++i) children[order[i]]->MoveAfterInTabOrder(children[order[i - 1]]);
}

void RenewTabChainOf(wxWindow* control)
{
    wxWindow* parent = control->GetParent();
    if (!parent || control->IsTopLevel()) return;
    const wxWindowList& siblings = parent->GetChildren();
    // Both stay null for an only child, which is then not moved.
    wxWindow* before = nullptr;
    wxWindow* after = nullptr;
    for (auto node = siblings.begin(); node != siblings.end(); ++node) {
        if (*node != control) continue;
        if (node != siblings.begin()) before = *std::prev(node);
        if (std::next(node) != siblings.end()) after = *std::next(node);
        break;
    }
    // A move to where it stands marks the chain for building.
    if (before) control->MoveAfterInTabOrder(before);
    else if (after) control->MoveBeforeInTabOrder(after);
}
