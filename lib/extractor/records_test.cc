/*
 * Checks the small records the extractor hands around: an optional literal becomes a tagged
 * argument, import kinds become printed names, a copied value tree stands apart from its source,
 * and a new JSX record starts with defaults. Each test builds its own values, so their order does
 * not matter.
 */
#include "lib/extractor/records.h"

#include <gtest/gtest.h>

namespace korvo::extractor {
namespace {

using literal::LiteralValue;

TEST(ExtractedArg, PresentArgumentIsAValueAndAbsentOneIsMissingWithoutValue) {
  const ExtractedArg value = to_extracted_arg(LiteralValue::object({{"color", LiteralValue::string("red")}}));
  EXPECT_EQ(value.kind, ExtractedArgKind::Value);
  ASSERT_TRUE(value.value.has_value());
  EXPECT_EQ(value.value->dump(), R"({"color":"red"})");
  EXPECT_EQ(extracted_arg_kind_name(value.kind), "value");

  const ExtractedArg missing = to_extracted_arg(std::nullopt);
  EXPECT_EQ(missing.kind, ExtractedArgKind::Missing);
  // The kind and the optional agree in both cases: a value is held for Value and none for Missing.
  EXPECT_FALSE(missing.value.has_value());
  EXPECT_EQ(extracted_arg_kind_name(missing.kind), "missing");
}

TEST(ImportKindNames, StarReexportShowsAsSideEffect) {
  EXPECT_EQ(import_kind_name(ImportKind::SideEffect), "sideEffect");
  EXPECT_EQ(import_kind_name(ImportKind::Value), "value");
  // Two kinds print the same name, so a printed name cannot be turned back into its kind.
  EXPECT_EQ(import_kind_name(ImportKind::StarReexport), "sideEffect");
  EXPECT_EQ(import_specifier_kind_name(ImportSpecifierKind::Namespace), "namespace");
}

TEST(EvalValueTree, CopiesAreDeep) {
  EvalValue::Object object;
  object.properties.push_back({"a", EvalValue::string("x")});
  object.dynamic_entries.emplace_back(DynamicEntry::GuardedSpread{{}, EvalValue::number(1), Span{3, 4}});
  EvalValue original(EvalValue::Conditional{Span{0, 1}, EvalValue(std::move(object)), EvalValue::unknown({5, 6})});
  EvalValue copy = original;
  // Changed only after the copy was taken. If the boxed branch were shared rather than cloned,
  // this write would show through the copy.
  original.get_if<EvalValue::Conditional>()->consequent->get_if<EvalValue::Object>()->properties[0].key.push_back('b');
  const auto* branch = copy.get_if<EvalValue::Conditional>()->consequent->get_if<EvalValue::Object>();
  ASSERT_NE(branch, nullptr);
  EXPECT_EQ(branch->properties[0].key, "a");  // the original became "ab"
  EXPECT_EQ(branch->dynamic_entries[0].kind(), DynamicEntry::Kind::GuardedSpread);
  EXPECT_EQ(copy.kind(), EvalValue::Kind::Conditional);
}

TEST(ExtractedJsxRecord, DataStartsAsAnEmptyObject) {
  ExtractedJsx usage;
  EXPECT_TRUE(usage.data.is_object());
  EXPECT_TRUE(usage.data.entries().empty());
  EXPECT_EQ(usage.category, MatchCategory::Jsx);
  EXPECT_EQ(usage.kind, JsxKind::Component);
}

}  // namespace
}  // namespace korvo::extractor
