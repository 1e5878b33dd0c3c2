// A small classification made for the admitted patient care tests: a handful of
// codes per chapter, each row there to show one behaviour. Codes are shaped
// like the real ones; their meaning here is only what the rows give them.
#ifndef TALVIK_TESTS_MODES_APC_APC_TEST_TABLES_H_
#define TALVIK_TESTS_MODES_APC_APC_TEST_TABLES_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "model/records.h"
#include "support/table_fixture.h"

namespace talvik::test {

// "name,n\n" (or "name,n,1\n" for valued lists) for every n in [from, to].
inline std::string NumberRows(std::string_view name, int from, int to, bool valued = false) {
  // Both ends count, so T_DAYS from 1 to 30 gives thirty rows, and a from above to gives an empty
  // string. Every row ends in a newline, which lets the results be joined with + to each other and
  // to literals.
  std::string rows;
  for (int n = from; n <= to; ++n) {
    rows.append(name).append(",").append(std::to_string(n)).append(valued ? ",1\n" : "\n");
  }
  return rows;
}

// Builds a fresh set on every call, so a test can edit its copy, for example with WithoutLines,
// without changing what another test gets. The tables refer to one another by name: triggers and
// combinations name rules, and rules name lists, so a rename has to be made throughout.
inline PlainTables ApcTables() {
  PlainTables t;
  // Every default that ApcEpisode sets, apart from Id and PROCODET, has its value among these
  // rows; without DISMETH,1, for instance, the default episode would hold an unlisted value.
  t.validationLists = NumberRows("Age", 0, 120) + NumberRows("EpiDur", 0, 400) +
                      "SEX,1\nSEX,2\nADMISORC,19\nADMISORC,51\nADMIMETH,11\nADMIMETH,21\n"
                      "ADMIMETH,2A\nDISDEST,19\nDISDEST,79\nDISMETH,1\nDISMETH,4\n"
                      "MAINSPEF,100\nMAINSPEF,300\nTRETSPEF,100\nTRETSPEF,300\nTRETSPEF,315\n"
                      "TRETSPEF,316\nTRETSPEF,650\nTRETSPEF,960\nNEOCARE,8\nCLASSPAT,1\n"
                      "CLASSPAT,2\nEPIORDER,01\nEPIORDER,02\nEPIORDER,03\nEPIORDER,04\n";
  // K35 has a row here and in none of the other tables, so it is a listed code with no rank, score
  // or trigger.
  for (const char* code :
       {"K358", "K359", "K35",  "I219", "J189", "C509", "E119", "E110", "R69X", "B962",
        "P599", "N40X", "T300", "T212", "T311", "S720", "S062", "F200", "W19X", "Z515"}) {
    t.validationLists.append("ICD,").append(code).append("\n");
  }
  for (const char* code : {"H011", "G451", "W461", "W191", "K634", "X999", "X998", "X997",
                           "X723", "X709", "X719", "X729", "X654", "U501", "U211", "U531",
                           "X891", "X671", "X403", "Y752", "Y981", "Z941", "Z942"}) {
    t.validationLists.append("OPCS,").append(code).append("\n");
  }

  // The literal before the + must keep its closing newline, or the first T_CHILD_AGE row would run
  // on from the T_AREA row. An age of 0 is in T_CHILD_AGE but not in T_AGE_1PLUS. T300 is in both
  // T_BURN and T_BURN_UNSPEC, T212 in T_BURN alone.
  t.lists =
      "Approach,Y752,0\nSite,Z941,0\nSite,Z942,0\n"
      "ProcHier,H011,5\nProcHier,H011+Y752,5\nProcHier,G451,2\nProcHier,W461,7\n"
      "ProcHier,W191,6\nProcHier,K634,3\nProcHier,X999,9\nProcHier,X998,9\n"
      "ProcHier,X997,9\n"
      "DiagHier,K358,5\nDiagHier,I219,8\nDiagHier,J189,6\nDiagHier,C509,6\n"
      "DiagHier,E119,3\nDiagHier,S720,7\nDiagHier,Z515,0\n"
      "PNCO,Z515,1\nPNCO,R69X,1\n"
      "MTPH,W461,2\nMTPH,W191,2\nMTPH,G451,1\n"
      "T_FEMALE,2,1\nT_SCORE_CC,E119,2\nT_SCORE_CC,E110,1\nT_SCORE_CC,K358,2\n"
      "T_SCORE_CC,K359,2\n"
      "T_INJURY,S720,1\nT_INJURY,S062,1\nT_BURN,T212,1\nT_BURN,T300,1\n"
      "T_BURN_UNSPEC,T300,1\nT_TBSA,T311,1\nT_INVALID_PRIMARY,W19X,1\n"
      "T_MENTAL_HEALTH,F200,1\nT_LAP,Y752,1\nT_AREA,Y981,1\n" +
      NumberRows("T_CHILD_AGE", 0, 18, true) + NumberRows("T_AGE_1PLUS", 1, 120, true) +
      NumberRows("T_DAYS", 1, 30, true);

  // The last column names a list in t.lists, which need not share the rule's name: T_CC2 uses
  // T_SCORE_CC, and T_OLD_LAP uses the same T_LAP list as the rule T_LAP. TRUE names no list and
  // serves the unconditional trigger rows.
  t.ruleDefs =
      "TRUE,True,,,,,\n"
      "T_CHILD,DataItemInList,Age,1,1,,T_CHILD_AGE\n"
      "T_NOT_NEONATE,DataItemInList,Age,1,1,,T_AGE_1PLUS\n"
      "T_FEMALE,DataItemInList,SEX,1,1,,T_FEMALE\n"
      "T_CC2,SumDistinctValues,Diagnosis,2,99,2,T_SCORE_CC\n"
      "T_MULTI_TRAUMA,SumDistinctValues,Diagnosis,1,99,2,T_INJURY\n"
      "T_BURN_PRIMARY,DataItemInList,Diagnosis,1,1,,T_BURN\n"
      "T_BURN_UNSPEC,DataItemInList,Diagnosis,1,1,,T_BURN_UNSPEC\n"
      "T_TBSA,DataItemInList,Diagnosis,2,99,,T_TBSA\n"
      "T_INVALID_PRIMARY,DataItemInList,Diagnosis,1,1,,T_INVALID_PRIMARY\n"
      "T_MENTAL_HEALTH,DataItemInList,Diagnosis,1,1,,T_MENTAL_HEALTH\n"
      "T_SPC_DAYS,DataItemInList,EpiDur,4,4,,T_DAYS\n"
      "T_LAP,RelDataItemInList,Procedure,,,,T_LAP\n"
      "T_NEXT_AREA,NextDataItemInList,Procedure,,,,T_AREA\n"
      "T_OLD_LAP,DataItemInList,Procedure,1,99,,T_LAP\n";

  // Where a code has both a conditional row and a TRUE row in one group, the conditional one
  // stands first: K358 has FF42A under T_CC2, then FF42B. Keep that order, or the general row
  // comes ahead of the special case. Some rows lead on to others: JB03 ends a Core7 row and is the
  // key of the Core3 row, and the Core1 result FF26Z is the key of an ABP1 row.
  t.triggers =
      "Core1,ICD,K358,T_CC2,FF42A,,TRUE,\n"
      "Core1,ICD,K358,TRUE,FF42B,,TRUE,\n"
      "Core1,ICD,I219,TRUE,EB10Z,,TRUE,\n"
      "Core1,ICD,J189,TRUE,DZ11Z,,TRUE,\n"
      "Core1,ICD,C509,TRUE,JA07Z,,TRUE,\n"
      "Core1,ICD,E119,TRUE,KB01Z,,TRUE,\n"
      "Core1,ICD,S720,TRUE,HE11Z,,TRUE,\n"
      "Core1,ICD,T212,TRUE,JB99Z,,TRUE,\n"
      "Core1,ICD,Z515,TRUE,WH07Z,,TRUE,\n"
      "Core1,ICD,F200,TRUE,WD99Z,,TRUE,\n"
      "Core1,ICD,R69X,TRUE,UZ02Z,,TRUE,UZ02\n"
      "Core1,ICD,B962,TRUE,UZ01Z,,TRUE,UZ01\n"
      "Core1,ICD,P599,T_NOT_NEONATE,UZ03Z,,TRUE,UZ03\n"
      "Core1,ICD,P599,TRUE,PB03Z,,TRUE,\n"
      "Core1,ICD,N40X,T_FEMALE,UZ04Z,,TRUE,UZ04\n"
      "Core1,ICD,N40X,TRUE,LB41Z,,TRUE,\n"
      "Core1,OPCS,H011,TRUE,FF25Z,,TRUE,\n"
      "Core1,Combination,H011+Y752,TRUE,FF26Z,,TRUE,\n"
      "Core1,OPCS,G451,TRUE,FE20Z,,TRUE,\n"
      "Core1,OPCS,W461,TRUE,HT14Z,,TRUE,\n"
      "Core1,OPCS,W191,TRUE,HT32Z,,TRUE,\n"
      "Core1,OPCS,K634,TRUE,EY43Z,,TRUE,\n"
      "Core1,OPCS,X999,TRUE,UZ01Z,,TRUE,UZ05\n"
      "Core1,OPCS,X998,TRUE,UZ01Z,,TRUE,UZ06\n"
      "Core1,OPCS,X997,TRUE,UZ01Z,,TRUE,\n"
      "Core3,HRG6,JB03,TRUE,JB03A,,TRUE,\n"
      "Core4,ICD,S720,TRUE,VA02Z,,T_MULTI_TRAUMA,\n"
      "Core4,OPCS,W461,TRUE,VA15Z,,TRUE,\n"
      "Core4,OPCS,W191,TRUE,VA13Z,,TRUE,\n"
      "Core5,Default,0,T_INVALID_PRIMARY,UZ01Z,,TRUE,UZ01\n"
      "Core5,Default,0,T_MENTAL_HEALTH,WD11Z,,TRUE,\n"
      "Core7,Default,0,T_BURN_UNSPEC,UZ01Z,,T_BURN_PRIMARY,UZ15\n"
      "Core7,Default,0,T_TBSA,JB03Z,,T_BURN_PRIMARY,JB03\n"
      "Core7,Default,0,TRUE,UZ01Z,,T_BURN_PRIMARY,UZ15\n"
      "ABP1,HRG7,FF26Z,T_OLD_LAP,BP_LAP,,TRUE,\n"
      "ABP1,HRG7,HT14Z,TRUE,BP_HIP,,TRUE,\n"
      "PBC1,ICD,K358,TRUE,13X,,TRUE,\n"
      "PBC1,ICD,I219,TRUE,10A,,TRUE,\n"
      "PBC1,ICD,S720,TRUE,16A,,TRUE,\n"
      "Uassess,OPCS,U531,TRUE,VC20Z,,TRUE,\n"
      "UChem1,OPCS,X709,TRUE,UZ01Z,,TRUE,UZ06\n"
      "UChem1,OPCS,X719,TRUE,UZ01Z,,TRUE,UZ05\n"
      "UChem1,OPCS,X654,TRUE,SB99Z,,TRUE,\n"
      "UChem2,OPCS,X723,TRUE,SB14Z,,TRUE,\n"
      "UDrugs,OPCS,X891,TRUE,XD01Z,,TRUE,\n"
      "URad,Combination,U211+Y981,TRUE,RD01A,,TRUE,\n"
      "URadiot1,OPCS,X654,TRUE,SC22Z,,TRUE,\n"
      "URadiot1,OPCS,X729,TRUE,UZ01Z,,TRUE,UZ06\n"
      "URadiot2,OPCS,X671,TRUE,SC40Z,,TRUE,\n"
      "Urehab,OPCS,U501,TRUE,VC40Z,,TRUE,\n"
      "URenal,OPCS,X403,TRUE,LD01A,,TRUE,\n"
      "UNPCC,TRETSPEF,650,TRUE,VC30Z,,TRUE,\n"
      "UNPCC,TRETSPEF,960,TRUE,UZ01Z,,TRUE,\n"
      "USPC1,TRETSPEF,315,TRUE,SD05A,,TRUE,\n"
      "USPC1,TRETSPEF,316,TRUE,UZ99,,TRUE,\n"
      "USPC3,SPC,SPC3,T_SPC_DAYS,SD05A,,TRUE,\n";

  // The third column is the joined code and must be spelled the same way in the triggers, where
  // H011+Y752 leads to FF26Z and H011 alone to FF25Z. It also has its own ProcHier row.
  t.combinations = "H011,T_LAP,H011+Y752\nU211,T_NEXT_AREA,U211+Y981\n";
  return t;
}

// `text` without the lines that begin with `prefix`.
inline std::string WithoutLines(const std::string& text, std::string_view prefix) {
  // The match is a plain prefix: "T_BURN" also removes the T_BURN_UNSPEC rows, while "T_BURN,"
  // does not. An empty prefix matches every line and leaves nothing.
  std::string kept;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The newline belongs to the line, so kept lines stay whole. A last line without one ends with
    // the text, so start still moves forward and the loop ends.
    end = end == std::string::npos ? text.size() : end + 1;
    std::string_view line(text.data() + start, end - start);
    if (!line.starts_with(prefix)) kept.append(line);
    start = end;
  }
  return kept;
}

// A valid episode with the given codes; `extra` items are set after the
// defaults (an empty value stays as an empty item).
inline EpisodeRecord ApcEpisode(
    std::string id, StringList diagnoses, StringList procedures = {},
    std::initializer_list<std::pair<const char*, const char*>> extra = {}) {
  EpisodeRecord episode;
  episode.items = {{"Id", std::move(id)}, {"PROCODET", "RX1"}, {"Age", "45"},
                   {"SEX", "1"},          {"CLASSPAT", "1"},   {"ADMISORC", "19"},
                   {"ADMIMETH", "11"},    {"DISDEST", "19"},   {"DISMETH", "1"},
                   {"EpiDur", "3"},       {"MAINSPEF", "100"}, {"TRETSPEF", "100"}};
  episode.arrays["Diagnosis"] = std::move(diagnoses);
  episode.arrays["Procedure"] = std::move(procedures);
  // Pairs are applied in order, so a later one with the same name wins. They reach items alone:
  // naming Diagnosis here would add an item and leave the array as it was.
  for (const auto& [name, value] : extra) episode.items[name] = value;
  return episode;
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_MODES_APC_APC_TEST_TABLES_H_
