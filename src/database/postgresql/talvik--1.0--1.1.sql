-- Version 1.1 of the extension talvik: prices, added to version 1.0.
\echo Use "ALTER EXTENSION talvik UPDATE TO '1.1'" to load this file. \quit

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
