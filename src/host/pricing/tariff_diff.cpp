/*
 * Lists what changed between two tariff sets: first the manifest, then the settings, then the
 * prices, unbundled prices and provider factors. The three price tables share one generic
 * comparison, which groups rows by key, walks both groupings side by side and words the terms of
 * whatever was removed, added or changed. Manifest fields and setting rules have comparisons of
 * their own. All of them append to one list of changes, so the order of the calls is the order of
 * the result.
 */
#include "host/pricing/tariff_diff.h"

#include <algorithm>
#include <functional>
#include <map>

namespace talvik::host {
namespace {

std::string Days(int days) { return std::to_string(days) + (days == 1 ? " day" : " days"); }

// Conditions are joined by "and", values by ";", as in "A 1;2 and B 3". CompareSettings compares
// this text as well as showing it, so changing the wording for one use changes the other, and
// conditions in another order count as a change.
std::string ConditionsText(const SettingRule& rule) {
  if (rule.conditions.empty()) return "every record";
  std::string text;
  for (const SettingCondition& condition : rule.conditions) {
    if (!text.empty()) text += " and ";
    text += condition.item + " ";
    for (size_t i = 0; i < condition.values.size(); ++i) {
      text += (i == 0 ? "" : ";") + condition.values[i];
    }
  }
  return text;
}

// Each key's rows, in order of validity.
template <class Row>
std::map<std::string, std::vector<const Row*>> ByKey(
    const std::vector<Row>& rows, const std::function<std::string(const Row&)>& keyOf) {
  // The map points into `rows`, which must outlive it and stay unmodified. A key appears only once
  // a row is added to it, so no list is empty.
  std::map<std::string, std::vector<const Row*>> byKey;
  for (const Row& row : rows) byKey[keyOf(row)].push_back(&row);
  // Compare pairs a key's rows by position, so they are sorted here to make their order in the
  // file irrelevant.
  for (auto& [key, list] : byKey) {
    std::sort(list.begin(), list.end(),
              [](const Row* a, const Row* b) { return a->valid.from < b->valid.from; });
  }
  return byKey;
}

// One key's terms: the terms alone for one row, each row's with its validity
// for several.
template <class Row>
std::string Terms(const std::vector<const Row*>& rows,
                  const std::function<std::string(const Row&)>& termsOf) {
  if (rows.size() == 1) return termsOf(*rows.front());
  std::string text;
  for (const Row* row : rows) {
    if (!text.empty()) text += " | ";
    text += row->valid.text() + ": " + termsOf(*row);
  }
  return text;
}

// The changes from the rows `before` to the rows `after`, matched by their
// keys. `same`: whether two rows of a key have the same terms; by default,
// whether their terms read the same.
template <class Row>
void Compare(const std::vector<Row>& before, const std::vector<Row>& after,
             const std::function<std::string(const Row&)>& keyOf,
             const std::function<std::string(const Row&)>& whatOf,
             const std::function<std::string(const Row&)>& beforeTerms,
             const std::function<std::string(const Row&)>& afterTerms,
             std::vector<TariffChange>& changes,
             std::function<bool(const Row&, const Row&)> same = nullptr) {
  if (!same) {
    // Each side is worded by its own function, which for prices uses its own set's decimals.
    same = [&](const Row& a, const Row& b) { return beforeTerms(a) == afterTerms(b); };
  }
  const auto first = ByKey(before, keyOf);
  const auto second = ByKey(after, keyOf);
  auto a = first.begin();
  auto b = second.begin();
  // Both maps are sorted by key, so one walk in step finds every difference: with the keys A, B
  // before and B, C after, A is removed, B is compared and C is added. The tests for an end come
  // before any key is read, since an end iterator must not be dereferenced.
  while (a != first.end() || b != second.end()) {
    if (b == second.end() || (a != first.end() && a->first < b->first)) {
      changes.push_back({TariffChange::Kind::kRemoved, whatOf(*a->second.front()),
                         Terms(a->second, beforeTerms), ""});
      ++a;
    } else if (a == first.end() || b->first < a->first) {
      changes.push_back({TariffChange::Kind::kAdded, whatOf(*b->second.front()), "",
                         Terms(b->second, afterTerms)});
      ++b;
    } else {
      // A different number of rows is already a change, and testing it first keeps the index
      // within both lists.
      bool unchanged = a->second.size() == b->second.size();
      for (size_t i = 0; unchanged && i < a->second.size(); ++i) {
        unchanged = same(*a->second[i], *b->second[i]);
      }
      if (!unchanged) {
        changes.push_back({TariffChange::Kind::kChanged, whatOf(*a->second.front()),
                           Terms(a->second, beforeTerms), Terms(b->second, afterTerms)});
      }
      ++a;
      ++b;
    }
  }
}

void CompareManifests(const TariffManifest& a, const TariffManifest& b,
                      std::vector<TariffChange>& changes) {
  auto note = [&changes](const std::string& what, const std::string& before,
                         const std::string& after) {
    if (before != after) changes.push_back({TariffChange::Kind::kChanged, what, before, after});
  };
  note("manifest Name", a.name, b.name);
  note("manifest Currency", a.currency, b.currency);
  note("manifest Decimals", std::to_string(a.decimals), std::to_string(b.decimals));
  note("manifest Rounding", std::string(RoundingRuleName(a.rounding)),
       std::string(RoundingRuleName(b.rounding)));
}

void CompareSettings(const std::vector<SettingRule>& a, const std::vector<SettingRule>& b,
                     std::vector<TariffChange>& changes) {
  std::map<std::pair<std::string, std::string>, const SettingRule*> first;
  std::map<std::pair<std::string, std::string>, const SettingRule*> second;
  // The maps point to the rules of `a` and `b` rather than copying them. Should a mode hold a
  // setting twice, its last rule is the one compared.
  for (const SettingRule& rule : a) first[{rule.mode, rule.setting}] = &rule;
  for (const SettingRule& rule : b) second[{rule.mode, rule.setting}] = &rule;
  auto what = [](const SettingRule& rule) { return "setting " + rule.mode + " " + rule.setting; };
  for (const auto& [key, rule] : first) {
    const auto found = second.find(key);
    if (found == second.end()) {
      changes.push_back({TariffChange::Kind::kRemoved, what(*rule), ConditionsText(*rule), ""});
    } else if (ConditionsText(*rule) != ConditionsText(*found->second)) {
      changes.push_back({TariffChange::Kind::kChanged, what(*rule), ConditionsText(*rule),
                         ConditionsText(*found->second)});
    }
  }
  // The first pass has dealt with the keys found in both, so this one looks just for those that
  // are new.
  for (const auto& [key, rule] : second) {
    if (!first.contains(key)) {
      changes.push_back({TariffChange::Kind::kAdded, what(*rule), "", ConditionsText(*rule)});
    }
  }
  // The rules of a mode are tried in order, so a new order is a change too.
  auto order = [](const std::vector<SettingRule>& rules) {
    std::map<std::string, std::string> byMode;
    for (const SettingRule& rule : rules) {
      std::string& text = byMode[rule.mode];
      text += (text.empty() ? "" : ", ") + rule.setting;
    }
    return byMode;
  };
  const auto orderBefore = order(a);
  const auto orderAfter = order(b);
  for (const auto& [mode, text] : orderBefore) {
    const auto found = orderAfter.find(mode);
    // A mode found in one set alone has no order to compare; its rules are already listed as added
    // or removed.
    if (found != orderAfter.end() && found->second != text) {
      changes.push_back(
          {TariffChange::Kind::kChanged, "order of the settings of " + mode, text, found->second});
    }
  }
}

// The terms of a row as the changes word them: "base 1,200.00; trim point 5
// days, 250.00 a day beyond; short stay of at most 1 day 450.00".
std::string PriceTerms(const PriceRow& row, int decimals) {
  std::string terms = "base " + row.base.grouped(decimals);
  // A trim point must come with its price per day, and a short stay limit with its price, for both
  // are dereferenced on the strength of the days alone. Zero days still count as given, since the
  // test is for presence.
  if (row.trimDays) {
    terms += "; trim point " + Days(*row.trimDays) + ", " + row.perDay->grouped(decimals) +
             " a day beyond";
  }
  if (row.shortStayDays) {
    terms += "; short stay of at most " + Days(*row.shortStayDays) + " " +
             row.shortStayPrice->grouped(decimals);
  }
  return terms;
}

}  // namespace

std::vector<TariffChange> DiffTariffSets(const TariffSet& before, const TariffSet& after) {
  std::vector<TariffChange> changes;
  const TariffContents& a = before.contents();
  const TariffContents& b = after.contents();
  CompareManifests(a.manifest, b.manifest, changes);
  CompareSettings(a.settings, b.settings, changes);
  const int decimalsBefore = a.manifest.decimals;
  const int decimalsAfter = b.manifest.decimals;
  // The line break in the key keeps "A" with "BC" apart from "AB" with "C". The row type is spelt
  // out because a lambda does not let the compiler deduce it through std::function.
  Compare<PriceRow>(
      a.prices, b.prices, [](const PriceRow& row) { return row.hrg + '\n' + row.setting; },
      [](const PriceRow& row) { return "price " + row.hrg + " (" + row.setting + ")"; },
      [decimalsBefore](const PriceRow& row) { return PriceTerms(row, decimalsBefore); },
      [decimalsAfter](const PriceRow& row) { return PriceTerms(row, decimalsAfter); }, changes);
  Compare<UnbundledPrice>(
      a.unbundled, b.unbundled, [](const UnbundledPrice& row) { return row.hrg; },
      [](const UnbundledPrice& row) { return "unbundled " + row.hrg; },
      [decimalsBefore](const UnbundledPrice& row) {
        return row.unitPrice.grouped(decimalsBefore) + " a unit";
      },
      [decimalsAfter](const UnbundledPrice& row) {
        return row.unitPrice.grouped(decimalsAfter) + " a unit";
      },
      changes);
  // A factor is the same whatever zeros it was written with.
  auto factorTerms = [](const ProviderFactor& row) { return row.factor.text(); };
  // The last argument replaces the comparison of texts with one of values; factorTerms still words
  // the changes, and serves both sides because it needs no decimals.
  Compare<ProviderFactor>(
      a.factors, b.factors, [](const ProviderFactor& row) { return row.provider; },
      [](const ProviderFactor& row) { return "factor " + row.provider; }, factorTerms, factorTerms,
      changes,
      [](const ProviderFactor& x, const ProviderFactor& y) { return x.factor == y.factor; });
  return changes;
}

}  // namespace talvik::host
