-- The functions of the extension talvik, in the schema talvik.
\echo Use "CREATE EXTENSION talvik" to load this file. \quit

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
