// The presets of a settings document: a list of DockPreset with the value semantics of a
// std::vector, whose copies share one list until one of them is changed. A near-limit document
// is mostly its presets, and most changes leave them alone, so a copy of the document made to
// be changed, compared or checked does not copy them.
//
//     PresetList a = presetsOf(document);
//     PresetList b = a;              // shares a's list
//     b[0].name = "Office";          // b takes a list of its own first; a is unchanged
//     a.sharesWith(b);               // false now
//
// Reading never copies; any access that can change the list (a non-const begin, operator[],
// push_back, erase, ...) first gives this copy a list of its own when another copy shares it,
// and from then on a copy made of this one copies the list whole, since what was handed out may
// still be used to change it; settle() ends that once nothing handed out is held. A reference
// taken through const access reads the shared list: after a change, take it again. Copies may
// be read on several threads at once; each copy is changed by one thread at a time.
#pragma once

#include "core/settings/DockPreset.h"

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace moorlane {

class PresetList {
  public:
    using List = std::vector<DockPreset>;
    using value_type = DockPreset;
    using size_type = List::size_type;
    using difference_type = List::difference_type;
    using reference = DockPreset &;
    using const_reference = const DockPreset &;
    using iterator = List::iterator;
    using const_iterator = List::const_iterator;

    PresetList() = default;
    PresetList(List list) : list_(std::make_shared<List>(std::move(list))) {}
    PresetList(std::initializer_list<DockPreset> presets) : PresetList(List(presets)) {}
    // A list that has handed out a way to change it (edit(), a non-const element or position)
    // is copied whole: what was handed out may still be used, and must change only this copy.
    PresetList(const PresetList &other)
        : list_(other.handedOut_ && other.list_ ? std::make_shared<List>(*other.list_)
                                                : other.list_) {}
    PresetList &operator=(const PresetList &other) {
        if (this != &other) {
            *this = PresetList(other);
        }
        return *this;
    }
    PresetList(PresetList &&other) noexcept
        : list_(std::move(other.list_)), handedOut_(std::exchange(other.handedOut_, false)) {}
    PresetList &operator=(PresetList &&other) noexcept {
        list_ = std::move(other.list_);
        handedOut_ = std::exchange(other.handedOut_, false);
        return *this;
    }
    ~PresetList() = default;

    // ---- Reading ----

    const List &list() const { return list_ ? *list_ : none(); }
    operator const List &() const { return list(); }
    size_type size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    const_iterator begin() const { return list().begin(); }
    const_iterator end() const { return list().end(); }
    const_iterator cbegin() const { return list().begin(); }
    const_iterator cend() const { return list().end(); }
    const DockPreset &operator[](size_type index) const { return list()[index]; }
    const DockPreset &at(size_type index) const { return list().at(index); }
    const DockPreset &front() const { return list().front(); }
    const DockPreset &back() const { return list().back(); }
    // Whether the two copies share one list, which then holds for both without a comparison.
    bool sharesWith(const PresetList &other) const { return list_ && list_ == other.list_; }

    // ---- Changing ----

    // The list of this copy alone, for a change.
    List &edit();
    // Says that nothing handed out for a change is held any longer, so that copies share the
    // list again: for the owner that changed it through references of its own that are gone.
    void settle() { handedOut_ = false; }
    iterator begin() { return edit().begin(); }
    iterator end() { return edit().end(); }
    DockPreset &operator[](size_type index) { return edit()[index]; }
    DockPreset &at(size_type index) { return edit().at(index); }
    DockPreset &front() { return edit().front(); }
    DockPreset &back() { return edit().back(); }
    void push_back(DockPreset preset) { edit().push_back(std::move(preset)); }
    template <class... Args> DockPreset &emplace_back(Args &&...args) {
        return edit().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() { edit().pop_back(); }
    void clear() {
        list_.reset();
        handedOut_ = false;
    }
    void reserve(size_type count) { edit().reserve(count); }
    // Positions may come from the shared list: they are taken as indices before it is copied.
    iterator erase(const_iterator position);
    iterator erase(const_iterator first, const_iterator last);
    iterator insert(const_iterator position, DockPreset preset);

    friend bool operator==(const PresetList &a, const PresetList &b) {
        return a.sharesWith(b) || a.list() == b.list();
    }
    friend bool operator==(const PresetList &a, const List &b) { return a.list() == b; }

    template <class Predicate> friend size_type erase_if(PresetList &presets, Predicate &&removes) {
        return std::erase_if(presets.edit(), std::forward<Predicate>(removes));
    }

  private:
    static const List &none();

    std::shared_ptr<List> list_;
    bool handedOut_ = false;
};

// Coded as the list it holds.
template <> struct Coder<PresetList> {
    static void encode(Encoder &encoder, const PresetList &presets) {
        Coder<PresetList::List>::encode(encoder, presets.list());
    }
    static PresetList decode(const Decoder &decoder) {
        return Coder<PresetList::List>::decode(decoder);
    }
};

} // namespace moorlane
