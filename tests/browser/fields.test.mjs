// The page's record logic on its own (web/fields.js): dates, copying episodes,
// the request it sends and where errors are shown.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import {
  addDays, addNumber, buildRequest, copyEpisode, describeMode, errorText, fromDateInput,
  newEpisode, placeErrors, toDateInput,
} from '../../web/fields.js';

// A mode as the schema describes it, with one field of each kind.
const mode = describeMode({
  Name: 'XX',
  Description: 'Test mode (XX)',
  MaxEpisodes: 87,
  HideSpellOutput: false,
  InputSpellFields: [{ Name: 'Id', Type: 'string', required: 'true', persistOnCopy: 'true' }],
  InputEpisodeFields: [
    { Name: 'Id', Type: 'string', required: 'true' },
    { Name: 'SEX', Type: 'string', required: 'true', persistOnCopy: 'true', default: '1' },
    { Name: 'EpiDur', Type: 'string', default: '0' },
    { Name: 'CCDate', Type: 'string', default: '20200401', incrementOnCopy: '1', date: 'true' },
    { Name: 'Age_days', Type: 'string', default: '0', incrementOnCopy: '1' },
    { Name: 'Diagnosis', Type: 'stringarray', required: 'true', requiredLimit: '1',
      uppercase: 'true', persistOnCopy: 'true', persistOnCopyLimit: '1' },
    { Name: 'CCAC', Type: 'stringarray', persistOnCopy: 'true' },
    { Name: 'Procedure', Type: 'stringarray', uppercase: 'true' },
  ],
  OutputSpellFields: [{ Name: 'Id', Type: 'string' }, { Name: 'Errors', Type: 'errorarray' },
    { Name: 'HRG', Type: 'string' }],
  OutputEpisodeFields: [{ Name: 'Id', Type: 'string' }, { Name: 'Errors', Type: 'errorarray' },
    { Name: 'HRG', Type: 'string' }, { Name: 'UnbundledHRG', Type: 'stringarray' }],
});

test('schema fields are read into attributes', () => {
  const diagnosis = mode.episodeFields.find((field) => field.name === 'Diagnosis');
  assert.deepEqual(diagnosis, {
    name: 'Diagnosis', list: true, required: true, requiredLimit: 1, defaultValue: null,
    uppercase: true, persistOnCopy: true, persistOnCopyLimit: 1, incrementOnCopy: null, date: false,
  });
  assert.deepEqual(mode.spellOutput, [{ name: 'HRG', list: false }]);
  assert.deepEqual(mode.episodeOutput.map((item) => item.name), ['HRG', 'UnbundledHRG']);
});

test('dates convert between CCYYMMDD and date inputs', () => {
  const cases = [
    ['20200410', '2020-04-10'],
    ['20240229', '2024-02-29'],
    ['20230229', ''],  // no such day
    ['20201301', ''],
    ['2020041', ''],
    ['', ''],
  ];
  for (const [ccyymmdd, input] of cases) assert.equal(toDateInput(ccyymmdd), input, ccyymmdd);
  assert.equal(fromDateInput('2020-04-10'), '20200410');
  assert.equal(fromDateInput('2023-02-29'), '');
  assert.equal(fromDateInput(''), '');
});

test('copied values move on by days or by the amount', () => {
  const dates = [
    ['20200401', 1, '20200402'],
    ['20200228', 1, '20200229'],
    ['20201231', 1, '20210101'],
    ['20200301', -1, '20200229'],
    ['2020030', 1, '2020030'],  // not a date: kept
  ];
  for (const [from, days, to] of dates) assert.equal(addDays(from, days), to, from);
  const numbers = [
    ['0', '1', '1'],
    ['9', '1', '10'],
    ['-1', '1', '0'],
    ['3.000', '1', '4.000'],
    ['1', '0.5', '1.5'],
    ['', '1', ''],
    ['abc', '1', 'abc'],
  ];
  for (const [value, amount, result] of numbers) assert.equal(addNumber(value, amount), result, value);
});

test('a copied episode keeps what persists, increments what increments', () => {
  const first = newEpisode(mode, 1);
  assert.deepEqual(first, {
    Id: '01', SEX: '1', EpiDur: '0', CCDate: '20200401', Age_days: '0',
    Diagnosis: [''], CCAC: [''], Procedure: [''],
  });
  Object.assign(first, {
    SEX: '2', EpiDur: '5', CCDate: '20200430', Age_days: '3',
    Diagnosis: ['K358', 'E119'], CCAC: ['02', '04'], Procedure: ['H011'],
  });
  const copy = copyEpisode(mode, first, 2);
  assert.deepEqual(copy, {
    Id: '02', SEX: '2', EpiDur: '0', CCDate: '20200501', Age_days: '4',
    Diagnosis: ['K358'], CCAC: ['02', '04'], Procedure: [''],
  });
  // The copy is a copy: changing it leaves the first alone.
  copy.CCAC.push('07');
  assert.deepEqual(first.CCAC, ['02', '04']);
});

test('the request leaves out blank items and trailing blank list elements', () => {
  const episode = newEpisode(mode, 1);
  Object.assign(episode, { EpiDur: '', Diagnosis: ['K358', '', 'E119', '', ' '], Procedure: [''] });
  const request = buildRequest(mode, { Id: 'S1' }, [episode], { episode: 'ProcedureOld, DiagnosisCC' });
  assert.deepEqual(request, {
    Group: 'XX',
    Spell: {
      Id: 'S1',
      Episodes: [{
        Id: '01', SEX: '1', CCDate: '20200401', Age_days: '0', Diagnosis: ['K358', '', 'E119'],
      }],
    },
    ExtraEpisodeItems: ['ProcedureOld', 'DiagnosisCC'],
  });
});

test('errors on the episode\'s own fields go beside them, the rest to the summary', () => {
  const response = {
    Success: false,
    Errors: [{ Field: 'Id', Message: 'is blank', Value: '', Index: '' }],
    Episodes: [
      { Id: '01', Success: true },
      {
        Id: '02',
        Success: false,
        Errors: [
          { Field: 'Diagnosis', Message: 'is invalid', Value: 'Q9Z9', Index: '1' },
          { Field: 'Diagnosis', Message: 'is blank', Value: '', Index: '0' },
          { Field: 'DiagnosisCC', Message: 'is invalid', Value: 'X', Index: '0' },
          { Field: 'diagnosis', Message: 'is invalid', Value: 'Y', Index: '0' },
        ],
      },
      { Id: '03', Success: false, Errors: [{ Field: 'SEX', Message: 'is blank', Value: '', Index: '' }] },
    ],
  };
  // The form shows two episodes: the third returned one has no form.
  const placed = placeErrors(mode, response, 2);
  assert.equal(placed.episodes[0].size, 0);
  assert.deepEqual([...placed.episodes[1].keys()], ['Diagnosis']);
  assert.equal(placed.episodes[1].get('Diagnosis').length, 2);
  assert.deepEqual(placed.summary.map(({ episode, error }) => [episode, error.Field]),
                   [[null, 'Id'], [1, 'DiagnosisCC'], [1, 'diagnosis'], [2, 'SEX']]);
  assert.equal(errorText(response.Episodes[1].Errors[0], true), 'is invalid: "Q9Z9" (element 2)');
  assert.equal(errorText(response.Episodes[1].Errors[0], false), 'is invalid: "Q9Z9"');
  assert.equal(errorText(response.Errors[0], true), 'is blank');
});
