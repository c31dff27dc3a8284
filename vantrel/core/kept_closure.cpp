#include "vantrel/core/internal/kept_closure.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

namespace vantrel::core_internal {
namespace {

// Whether the object can never be unloaded: the program (its map has no
// name) or an object linked with -z nodelete. Read from the object's own
// dynamic section, so nothing is cached and no lock is taken.
bool neverUnloaded(const link_map* map) {
  if (map->l_name == nullptr || map->l_name[0] == '\0') return true;
  for (const ElfW(Dyn)* entry = map->l_ld; entry != nullptr && entry->d_tag != DT_NULL; ++entry) {
    if (entry->d_tag == DT_FLAGS_1) return (entry->d_un.d_val & DF_1_NODELETE) != 0;
  }
  return false;
}

}  // namespace

ClosureCode ClosureCode::of(const std::type_info& type) noexcept {
  if (type == typeid(void)) return {};  // empty, or made without type information
  dl_find_object found{};
  if (::_dl_find_object(const_cast<std::type_info*>(&type), &found) != 0 || found.dlfo_link_map == nullptr) {
    return {};
  }
  const link_map* map = found.dlfo_link_map;
  if (neverUnloaded(map)) return {};
  // The caller is running code of that object, so it is loaded: this only
  // counts one more user of it.
  return ClosureCode(::dlopen(map->l_name, RTLD_LAZY | RTLD_NOLOAD));
}

void ClosureCode::release() noexcept {
  if (handle_ != nullptr) ::dlclose(std::exchange(handle_, nullptr));
}

}  // namespace vantrel::core_internal
