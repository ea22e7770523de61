/*
 * Recycles the vector storage of finished extractions on the same thread, and names or converts a
 * few record values. The destructor of FileExtraction empties its lists and parks their buffers in
 * KeptCallRoom; reserve_call_list and reserve_call_args later swap them back out. Where nothing
 * fitting is parked, a plain reserve allocates.
 */
#include "lib/extractor/records.h"

#include "lib/extractor/imports.h"
#include "lib/shared/thread_keep.h"

namespace korvo::extractor {
namespace {

// Larger lists are rare and go back to the allocator.
constexpr size_t kKeptArgLists = 32;
constexpr size_t kKeptArgRoom = 4;
constexpr size_t kKeptCallRoom = 64;

// Every kept list is empty; the slots from `arg_lists` on hold no room.
struct KeptCallRoom {
  std::vector<ExtractedCall> calls;
  std::vector<std::optional<literal::LiteralValue>> args[kKeptArgLists];
  size_t arg_lists = 0;
};

// Callers check for null and then allocate or free in the normal way.
KeptCallRoom* kept_call_room() { return thread_keep<KeptCallRoom>(); }

}  // namespace

FileExtraction::~FileExtraction() {
  if (calls.capacity() == 0) return;
  KeptCallRoom* kept = kept_call_room();
  if (kept == nullptr) return;
  // The argument lists must be taken before calls.clear() below, which destroys the calls together
  // with their lists.
  for (ExtractedCall& call : calls) {
    if (kept->arg_lists == kKeptArgLists) break;
    if (call.args.capacity() == 0 || call.args.capacity() > kKeptArgRoom) continue;
    call.args.clear();
    // The target slot holds no room, so the swap leaves call.args without a buffer.
    kept->args[kept->arg_lists++].swap(call.args);
  }
  if (kept->calls.capacity() == 0 && calls.capacity() <= kKeptCallRoom) {
    calls.clear();
    kept->calls.swap(calls);
  }
}

void reserve_call_list(std::vector<ExtractedCall>& calls, size_t count) {
  if (calls.capacity() == 0) {
    KeptCallRoom* kept = kept_call_room();
    if (kept != nullptr && kept->calls.capacity() >= count) calls.swap(kept->calls);
  }
  calls.reserve(count);
}

void reserve_call_args(std::vector<std::optional<literal::LiteralValue>>& args, size_t count) {
  if (args.capacity() == 0 && count > 0) {
    KeptCallRoom* kept = kept_call_room();
    // Only the last parked list is looked at. If it has room for 2 and 3 are needed, it stays
    // parked and reserve allocates.
    if (kept != nullptr && kept->arg_lists > 0 && kept->args[kept->arg_lists - 1].capacity() >= count) {
      args.swap(kept->args[--kept->arg_lists]);
    }
  }
  args.reserve(count);
}

std::string_view extracted_arg_kind_name(ExtractedArgKind kind) {
  return kind == ExtractedArgKind::Value ? "value" : "missing";
}

ExtractedArg to_extracted_arg(const std::optional<literal::LiteralValue>& arg) {
  if (!arg) return ExtractedArg{};
  return ExtractedArg{ExtractedArgKind::Value, literal::literal_to_json_value(*arg)};
}

std::string_view import_kind_name(ImportKind kind) { return kind == ImportKind::Value ? "value" : "sideEffect"; }

std::string_view import_specifier_kind_name(ImportSpecifierKind kind) {
  switch (kind) {
    case ImportSpecifierKind::Named: return "named";
    case ImportSpecifierKind::Default: return "default";
    case ImportSpecifierKind::Namespace: return "namespace";
  }
  return "named";
}

}  // namespace korvo::extractor
