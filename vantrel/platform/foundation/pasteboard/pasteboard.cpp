#include "vantrel/platform/foundation/pasteboard/pasteboard.h"

#include <algorithm>

#include "vantrel/core/describe.h"
#include "vantrel/core/first_use.h"
#include "vantrel/core/internal/fork_generation.h"
#include "vantrel/platform/foundation/process/operating_system_version.h"

namespace vantrel {

namespace {

struct FileURLTypeState {
  std::mutex mutex;
  std::optional<PasteboardType> value;
};

// Per process: a forked child's first use makes its own and works the
// answer out again.
FileURLTypeState& fileURLTypeState() {
  static constinit PerProcess<FileURLTypeState> state;
  return state.get();
}

}  // namespace

// ---- PasteboardType ----

PasteboardType PasteboardType::fileNameType(std::string_view pathExtension) {
  std::string id(pasteboard_identifiers::fileNameTypePrefix);
  id += pathExtension;
  return PasteboardType(std::move(id));
}

PasteboardType PasteboardType::fileContentsType(std::string_view pathExtension) {
  std::string id(pasteboard_identifiers::fileContentsTypePrefix);
  id += pathExtension;
  return PasteboardType(std::move(id));
}

PasteboardType PasteboardType::fileURL_backwardsCompatible10_12() {
  auto& state = fileURLTypeState();
  std::lock_guard lock(state.mutex);
  if (!state.value) {
    state.value = isOperatingSystemAtLeast({10, 13, 0}) ? fileURL()
                                                        : PasteboardType(pasteboard_identifiers::kUTTypeFileURL);
  }
  return *state.value;
}

// Weak: resolved when the program links the desktop module, null otherwise.
extern "C" [[gnu::weak]] Pasteboard* vantrel_desktop_general_pasteboard();

Pasteboard& Pasteboard::general() {
  if (&vantrel_desktop_general_pasteboard != nullptr) return *vantrel_desktop_general_pasteboard();
  // Never destroyed: a thread may read it while the process exits.
  static constinit FirstUse<Pasteboard> general;
  return general.get();
}

namespace foundation_internal {
void resetFileURLBackwardsCompatibleForTesting() {
  auto& state = fileURLTypeState();
  std::lock_guard lock(state.mutex);
  state.value.reset();
}
}  // namespace foundation_internal

// ---- Values ----

std::string dataDescription(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 + bytes.size() * 2 + bytes.size() / 4);
  out.push_back('<');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % 4 == 0) out.push_back(' ');
    out.push_back(kHex[bytes[i] >> 4]);
    out.push_back(kHex[bytes[i] & 0xF]);
  }
  out.push_back('>');
  return out;
}

std::string PasteboardObject::description() const {
  if (const auto* u = url()) return u->description();
  return *string();
}

// ---- PasteboardItem ----

PasteboardItem::Entry& PasteboardItem::entryFor(const PasteboardType& type) {
  for (auto& entry : entries_) {
    if (entry.type == type) return entry;
  }
  entries_.push_back(Entry{type, std::nullopt, std::nullopt, std::nullopt});
  return entries_.back();
}

const PasteboardItem::Entry* PasteboardItem::findEntry(const PasteboardType& type) const {
  for (const auto& entry : entries_) {
    if (entry.type == type) return &entry;
  }
  return nullptr;
}

void PasteboardItem::setData(Data data, const PasteboardType& type) { entryFor(type).data = std::move(data); }

void PasteboardItem::setString(std::string string, const PasteboardType& type) {
  entryFor(type).string = std::move(string);
}

void PasteboardItem::setPropertyList(PropertyList value, const PasteboardType& type) {
  entryFor(type).propertyList = std::move(value);
}

void PasteboardItem::setURL(const vantrel::URL& url) {
  entryFor(PasteboardType::fileURL()).string = url.absoluteString();
  url_ = url;
}

void PasteboardItem::addType(const PasteboardType& type) { (void)entryFor(type); }

std::vector<PasteboardType> PasteboardItem::types() const {
  std::vector<PasteboardType> out;
  out.reserve(entries_.size());
  for (const auto& entry : entries_) out.push_back(entry.type);
  return out;
}

std::optional<Data> PasteboardItem::dataForType(const PasteboardType& type) const {
  const auto* entry = findEntry(type);
  return entry ? entry->data : std::nullopt;
}

std::optional<std::string> PasteboardItem::stringForType(const PasteboardType& type) const {
  const auto* entry = findEntry(type);
  return entry ? entry->string : std::nullopt;
}

std::optional<PropertyList> PasteboardItem::propertyListForType(const PasteboardType& type) const {
  const auto* entry = findEntry(type);
  return entry ? entry->propertyList : std::nullopt;
}

std::string PasteboardItem::description() const {
  std::vector<std::string> ids;
  ids.reserve(entries_.size());
  for (const auto& entry : entries_) ids.push_back(entry.type.rawValue());
  return "PasteboardItem(types: " + debugDescribe(ids) + ")";
}

// ---- Pasteboard ----

struct Pasteboard::Model {
  // The items of one `writeItems`, in order. They never change once
  // written, so both copies of the contents share them: a write moves its
  // items in once, whatever their size, and copies nothing for a child.
  using Written = std::shared_ptr<const std::vector<PasteboardItem>>;
  struct Contents {
    std::vector<Written> writes;  // in the order written; none empty
    bool typesAbsent = false;
    bool itemsAbsent = false;

    // Calls `f` on each item, in order.
    template <class F>
    void forEachItem(F&& f) const {
      for (const Written& written : writes) {
        for (const PasteboardItem& item : *written) f(item);
      }
    }
  };

  Model() = default;
  explicit Model(const Contents& parents) : carried(parents) {}

  std::mutex mutex;
  Carried<Contents> carried;
};

struct Pasteboard::State {
  PerProcessPart<Model> model;
};

Pasteboard::Pasteboard(PasteboardName name) : name_(std::move(name)), state_(std::make_unique<State>()) {}

Pasteboard::~Pasteboard() = default;

Pasteboard::Model& Pasteboard::model() const {
  // A forked child's first use copies the parent's model.
  return state_->model.getCarrying();
}

void Pasteboard::clearContents() {
  std::vector<Model::Written> cleared;  // the items let go of after the lock is released
  Model& m = model();
  std::lock_guard lock(m.mutex);
  cleared = m.carried->writes;
  m.carried.change([](Model::Contents& contents) { contents.writes.clear(); });
}

void Pasteboard::writeItems(std::vector<PasteboardItem> items) {
  if (items.empty()) return;
  const auto written = std::make_shared<const std::vector<PasteboardItem>>(std::move(items));
  Model& m = model();
  std::lock_guard lock(m.mutex);
  m.carried.change([&written](Model::Contents& contents) { contents.writes.push_back(written); });
}

void Pasteboard::setTypesAbsent(bool absent) {
  Model& m = model();
  std::lock_guard lock(m.mutex);
  m.carried.change([absent](Model::Contents& contents) { contents.typesAbsent = absent; });
}

void Pasteboard::setItemsAbsent(bool absent) {
  Model& m = model();
  std::lock_guard lock(m.mutex);
  m.carried.change([absent](Model::Contents& contents) { contents.itemsAbsent = absent; });
}

std::optional<std::vector<PasteboardType>> Pasteboard::types() const {
  Model& m = model();
  std::lock_guard lock(m.mutex);
  const Model::Contents& contents = *m.carried;
  if (contents.typesAbsent) return std::nullopt;
  std::vector<PasteboardType> out;
  contents.forEachItem([&out](const PasteboardItem& item) {
    for (auto& type : item.types()) {
      if (std::find(out.begin(), out.end(), type) == out.end()) out.push_back(std::move(type));
    }
  });
  return out;
}

std::optional<std::vector<PasteboardItem>> Pasteboard::pasteboardItems() const {
  Model& m = model();
  std::lock_guard lock(m.mutex);
  const Model::Contents& contents = *m.carried;
  if (contents.itemsAbsent) return std::nullopt;
  std::size_t count = 0;
  for (const Model::Written& written : contents.writes) count += written->size();
  std::vector<PasteboardItem> out;
  out.reserve(count);
  contents.forEachItem([&out](const PasteboardItem& item) {
    out.push_back(item);
  });
  return out;
}

std::optional<Data> Pasteboard::dataForType(const PasteboardType& type) const {
  Model& m = model();
  std::lock_guard lock(m.mutex);
  for (const Model::Written& written : m.carried->writes) {
    for (const PasteboardItem& item : *written) {
      if (auto data = item.dataForType(type)) return data;
    }
  }
  return std::nullopt;
}

std::optional<PropertyList> Pasteboard::propertyListForType(const PasteboardType& type) const {
  Model& m = model();
  std::lock_guard lock(m.mutex);
  for (const Model::Written& written : m.carried->writes) {
    for (const PasteboardItem& item : *written) {
      if (auto value = item.propertyListForType(type)) return value;
    }
  }
  return std::nullopt;
}

std::optional<std::string> Pasteboard::stringForType(const PasteboardType& type) const {
  Model& m = model();
  std::lock_guard lock(m.mutex);
  for (const Model::Written& written : m.carried->writes) {
    for (const PasteboardItem& item : *written) {
      if (auto string = item.stringForType(type)) return string;
    }
  }
  return std::nullopt;
}

std::optional<std::vector<PasteboardObject>> Pasteboard::readObjectsForClasses(
    const std::vector<PasteboardReadableClass>& classes) const {
  Model& m = model();
  std::lock_guard lock(m.mutex);
  const Model::Contents& contents = *m.carried;
  if (contents.itemsAbsent) return std::nullopt;
  const auto wants = [&](PasteboardReadableClass c) {
    return std::find(classes.begin(), classes.end(), c) != classes.end();
  };
  std::vector<PasteboardObject> out;
  contents.forEachItem([&](const PasteboardItem& item) {
    // Each item gives at most one object: its URL when URLs are asked for,
    // else its plain string.
    if (wants(PasteboardReadableClass::url) && item.urlObject()) {
      out.emplace_back(*item.urlObject());
    } else if (wants(PasteboardReadableClass::string)) {
      if (auto string = item.stringForType(PasteboardType::string())) out.emplace_back(*std::move(string));
    }
  });
  return out;
}

}  // namespace vantrel
