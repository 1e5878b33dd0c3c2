-- The functions of the extension talvik, in the schema talvik.
\echo Use "CREATE EXTENSION talvik" to load this file. \quit

-- group, explain and group_spell are declared as version 1.0 declares them,
-- a function for each form of call, since an installed 1.0 keeps those when
-- it is updated (talvik--1.0--1.1.sql adds the rest); the functions after
-- them take their optional arguments as defaults.

-- Each backend and each parallel worker groups with a processor of its own,
-- so every function is parallel safe. They are stable: the response depends
-- on the table sets talvik.tables names. A grouping call costs about as much
-- as a thousand operators, which lets the planner spread large tables over
-- parallel workers.

CREATE FUNCTION talvik.group(request jsonb)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'talvik_pg_group'
LANGUAGE C STRICT STABLE PARALLEL SAFE COST 1000;

CREATE FUNCTION talvik.group(request jsonb, tables text)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'talvik_pg_group'
LANGUAGE C STRICT STABLE PARALLEL SAFE COST 1000;

COMMENT ON FUNCTION talvik.group(jsonb) IS
  'The response to a grouping request, as CS_Process writes it, with the first table set of talvik.tables';
COMMENT ON FUNCTION talvik.group(jsonb, text) IS
  'The response to a grouping request, as CS_Process writes it, with the table set of that name';

CREATE FUNCTION talvik.explain(request jsonb)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'talvik_pg_explain'
LANGUAGE C STRICT STABLE PARALLEL SAFE COST 1000;

CREATE FUNCTION talvik.explain(request jsonb, tables text)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'talvik_pg_explain'
LANGUAGE C STRICT STABLE PARALLEL SAFE COST 1000;

COMMENT ON FUNCTION talvik.explain(jsonb) IS
  'The response with its explanation, as CS_ProcessExplained writes it';
COMMENT ON FUNCTION talvik.explain(jsonb, text) IS
  'The response with its explanation, as CS_ProcessExplained writes it, with the table set of that name';

-- talvik.group_spell(mode, episode ORDER BY ...): a spell grouped from its
-- episodes' rows, read as talvik group reads CSV rows with those columns.
CREATE FUNCTION talvik.group_spell_step(internal, text, jsonb)
RETURNS internal
AS 'MODULE_PATHNAME', 'talvik_pg_group_spell_step'
LANGUAGE C STABLE PARALLEL SAFE;

CREATE FUNCTION talvik.group_spell_step(internal, text, jsonb, text)
RETURNS internal
AS 'MODULE_PATHNAME', 'talvik_pg_group_spell_step'
LANGUAGE C STABLE PARALLEL SAFE;

CREATE FUNCTION talvik.group_spell_final(internal)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'talvik_pg_group_spell_final'
LANGUAGE C STABLE PARALLEL SAFE COST 1000;

CREATE AGGREGATE talvik.group_spell(mode text, episode jsonb) (
  SFUNC = talvik.group_spell_step,
  STYPE = internal,
  FINALFUNC = talvik.group_spell_final,
  PARALLEL = SAFE
);

CREATE AGGREGATE talvik.group_spell(mode text, episode jsonb, tables text) (
  SFUNC = talvik.group_spell_step,
  STYPE = internal,
  FINALFUNC = talvik.group_spell_final,
  PARALLEL = SAFE
);

COMMENT ON AGGREGATE talvik.group_spell(text, jsonb) IS
  'The response to a spell made of its episodes'' rows (ORDER BY the episode order)';
COMMENT ON AGGREGATE talvik.group_spell(text, jsonb, text) IS
  'The response to a spell made of its episodes'' rows, with the table set of that name';

-- talvik.price(request, ...): the price of the record a request groups to,
-- as `talvik group --tariffs` prices it: the JSON object of its "Price"
-- member, as jsonb or (price_text) as its text. Each argument after the
-- request is optional and may be named: the table set to group with and the
-- tariff set of talvik.tariffs to price with (null: the first of each), the
-- activity date (null: the tariff set's single period) and whether each
-- component comes with its inputs and arithmetic, as with --explain.
CREATE FUNCTION talvik.price(request jsonb, tables text DEFAULT NULL, tariffs text DEFAULT NULL,
                             activity_date date DEFAULT NULL, explained boolean DEFAULT false)
RETURNS jsonb
AS 'MODULE_PATHNAME', 'talvik_pg_price'
LANGUAGE C STABLE PARALLEL SAFE COST 1000;

CREATE FUNCTION talvik.price_text(request jsonb, tables text DEFAULT NULL,
                                  tariffs text DEFAULT NULL, activity_date date DEFAULT NULL,
                                  explained boolean DEFAULT false)
RETURNS text
AS 'MODULE_PATHNAME', 'talvik_pg_price_text'
LANGUAGE C STABLE PARALLEL SAFE COST 1000;

COMMENT ON FUNCTION talvik.price(jsonb, text, text, date, boolean) IS
  'The price of the record a request groups to, as the "Price" member of talvik group --tariffs';
COMMENT ON FUNCTION talvik.price_text(jsonb, text, text, date, boolean) IS
  'The price of the record a request groups to: the text of the "Price" member of talvik group --tariffs';
