-- What a shop on a PostgreSQL server has in place of schema.sql's SQLite-only statements
-- (core/data/pgschema.h): the triggers that keep the summary buckets, bill_sums(), and the
-- views PostgresOwnViews() names. PostgresSchemaSql() runs it after schema.sql's tables,
-- indexes and views, before the fresh shop's rows.
--
-- Each trigger has the name and the effect of its SQLite twin: the same buckets in
-- t_bill_sums, t_header_sums, t_ledger_sums and t_kind_sums, both written from the kept
-- tables' rules (core/data/keptsql.h). The lists of kinds ("{kinds:<list>}") are written in
-- from the table of kinds (core/data/kindsql.h).

-- ---------------------------------------------------------------- bucket helpers
-- The month of a business time as SQLite reads substr(fsrq, 6, 2) in arithmetic: its leading
-- number, 0 where it has none.
create function kept_month(fsrq text) returns int language sql immutable as $$
  select coalesce((regexp_match(substr(fsrq, 6, 2), '^[[:space:]]*([+-]?[0-9]+)'))[1]::int, 0)
$$;

-- The goods quarter bucket of a business time: 'yyyy-Qn'. Every step immutable (text || int
-- is not), so that the planner writes it into the trigger's statement instead of calling it.
create function kept_quarter(fsrq text) returns text language sql immutable as $$
  select substr(fsrq, 1, 5) || 'Q' || ((kept_month(fsrq) + 2) / 3)::text
$$;

-- ---------------------------------------------------------------- the kept tables
-- Each kept table's trigger functions and triggers, written in from its rules
-- (core/data/keptsql.h) as schema.sql's triggers are: each function before its triggers.
-- {triggers of t_bill_sums}

-- {triggers of t_header_sums}

-- {triggers of t_ledger_sums}

-- {triggers of t_kind_sums}

-- ---------------------------------------------------------------- micro
-- micro(v) of core/data/billsums.h: v in whole millionths, halves away from zero, as bill_sums
-- rounds each figure below (x = v * 1e6, trunc(x + (x - trunc(x))) is llround(x)): a whole
-- number, which a double sum adds exactly below 2^53 millionths. Plain SQL, so that the server
-- inlines it into the caller's statement. Parallel unsafe, so that a statement adding it up
-- is planned for one process: with workers the server takes a scan of the whole table for
-- cheaper than the index of kind and day, undercounting the caseless kinds' comparisons
-- (应付汇总 at 1,000,000 lines: 385 ms against 107).
create function micro(v double precision) returns double precision language sql immutable parallel unsafe as $$
  select trunc(v * 1000000 + (v * 1000000 - trunc(v * 1000000)))
$$;

-- ---------------------------------------------------------------- shown
-- shown(v, n) of core/data/billsums.h: v as a pattern of n decimals shows it, in whole units
-- of its last decimal, null for a figure no pattern shows. The grids round the double's 15
-- significant digits half away from zero (-487.645 is -48765, "-487.65"), as the conversion
-- to numeric reads them and its round() takes halves: a figure on or near a half unit, or too
-- big for the digits to reach its units, goes that way. Any other lies far enough from a half
-- for the double's own rounding to land on the same unit, at a fifth of the cost (2,000,000
-- figures: 270 ms against 1.2 s; both ways gave every one of them alike at 0, 2 and 6
-- decimals). Plain SQL and parallel unsafe, as micro.
create function shown(v double precision, n integer) returns bigint language sql immutable parallel unsafe as $$
  select (case when not (abs(v) < 'Infinity'::double precision) then null
               when abs(abs(v * power(10::double precision, n)) - trunc(abs(v * power(10::double precision, n))) - 0.5)
                    < abs(v * power(10::double precision, n)) * 1e-14::double precision + 1e-9::double precision
                 or abs(v * power(10::double precision, n)) >= 1e15::double precision
               then round(cast(v * power(10::double precision, n) as numeric))
               else round(v * power(10::double precision, n)) end)::bigint
$$;

-- ---------------------------------------------------------------- bill_sums
-- A period's end as the SQLite function reads it ('yyyy-MM-dd hh:mm:ss'); null for any other
-- text or a time that does not exist.
create function bill_sums_time(t text) returns timestamp language plpgsql immutable as $$
declare
  p text[] := regexp_match(t, '^([0-9]{4})-([0-9]{2})-([0-9]{2}) ([0-9]{2}):([0-9]{2}):([0-9]{2})$');
  y int;
  m int;
  d int;
begin
  if p is null then
    return null;
  end if;
  y := p[1]::int;
  m := p[2]::int;
  d := p[3]::int;
  if y < 1 or m not between 1 and 12 or d < 1 or p[4]::int > 23 or p[5]::int > 59 or p[6]::int > 59 then
    return null;
  end if;
  if make_date(y, m, 1) + (d - 1) >= make_date(y, m, 1) + interval '1 month' then
    return null;
  end if;
  return make_timestamp(y, m, d, p[4]::int, p[5]::int, p[6]::int);
end $$;

-- Where a period's figures come from, as SplitIntoBuckets (core/data/billsums.h) splits it:
-- grain 'l' the lines of t_bill_detail with fsrq between first and last (the partial months
-- at either end), 'y', 'q' (goods) and 'm' the buckets of t_bill_sums with yf between first
-- and last. No rows for a key letter other than g, c, j, u, x or an end that is no time.
-- Never more than nine parts: rows 5 has bill_sums loop over them rather than hash them.
create function bill_sums_parts(dim text, fromtime text, totime text)
returns table(grain text, first text, last text) language plpgsql immutable rows 5 as $$
declare
  t1 timestamp := bill_sums_time(fromtime);
  t2 timestamp := bill_sums_time(totime);
  lines_end timestamp := t2;
  lines_start timestamp := t2 + interval '1 second';
  d1 date;
  d2 date;
  m1 date;
  m2 date;
  y1 int;
  y2 int;
  q1 date;
  q2 date;
  mfrom date[] := '{}';
  mto date[] := '{}';
begin
  if dim is null or dim not in ('g', 'c', 'j', 'u', 'x') or t1 is null or t2 is null then
    return;
  end if;
  if t1 <= t2 then
    d1 := case when t1::time = time '00:00:00' then t1::date else t1::date + 1 end;
    d2 := case when t2::time >= time '23:59:59' then t2::date else t2::date - 1 end;
    m1 := date_trunc('month', d1)::date;
    if d1 <> m1 then
      m1 := (m1 + interval '1 month')::date;
    end if;
    m2 := date_trunc('month', d2)::date;
    if d2 <> (m2 + interval '1 month' - interval '1 day')::date then
      m2 := (m2 - interval '1 month')::date;
    end if;
    if m1 <= m2 then
      lines_end := (m1 - 1) + time '23:59:59';
      lines_start := m2 + interval '1 month';
      y1 := extract(year from m1)::int + case when extract(month from m1) = 1 then 0 else 1 end;
      y2 := extract(year from m2)::int - case when extract(month from m2) = 12 then 0 else 1 end;
      if y1 > y2 then
        mfrom := array[m1];
        mto := array[m2];
      else
        grain := 'y'; first := y1::text; last := y2::text;
        return next;
        if m1 < make_date(y1, 1, 1) then
          mfrom := mfrom || m1;
          mto := mto || make_date(y1 - 1, 12, 1);
        end if;
        if m2 > make_date(y2, 12, 1) then
          mfrom := mfrom || make_date(y2 + 1, 1, 1);
          mto := mto || m2;
        end if;
      end if;
    end if;
  end if;
  grain := 'l'; first := fromtime; last := to_char(lines_end, 'YYYY-MM-DD HH24:MI:SS');
  return next;
  grain := 'l'; first := to_char(lines_start, 'YYYY-MM-DD HH24:MI:SS'); last := totime;
  return next;
  for i in 1 .. coalesce(array_length(mfrom, 1), 0) loop
    -- The goods read the whole quarters of a run of months from their quarter buckets.
    q1 := (mfrom[i] + make_interval(months => (3 - (extract(month from mfrom[i])::int - 1) % 3) % 3))::date;
    q2 := (mto[i] - make_interval(months => extract(month from mto[i])::int % 3))::date;
    if dim <> 'g' or q1 > q2 then
      grain := 'm'; first := to_char(mfrom[i], 'YYYY-MM'); last := to_char(mto[i], 'YYYY-MM');
      return next;
      continue;
    end if;
    if mfrom[i] < q1 then
      grain := 'm'; first := to_char(mfrom[i], 'YYYY-MM'); last := to_char(q1 - interval '1 month', 'YYYY-MM');
      return next;
    end if;
    grain := 'q';
    first := extract(year from q1)::int || '-Q' || (extract(month from q1)::int + 2) / 3;
    last := extract(year from q2)::int || '-Q' || (extract(month from q2)::int + 2) / 3;
    return next;
    if q2 < mto[i] then
      grain := 'm'; first := to_char(q2 + interval '1 month', 'YYYY-MM'); last := to_char(mto[i], 'YYYY-MM');
      return next;
    end if;
  end loop;
end $$;

-- The rows of the SQLite table-valued function bill_sums (core/data/billsums.h): one per key,
-- the lines without one with k null, in no order (every caller orders its rows: a sort here
-- and another after the names' join took a seventh of a goods summary); each figure the sum of the
-- period's lines of the kinds (a list joined by ','), null where no line has a value; a sales
-- return's ml and cb with the opposite sign. Each figure is added in whole millionths, rounded
-- half away from zero as llround(v * 1e6) does, so that the sums are exact whatever buckets
-- and lines they come from: x = v * 1e6 is taken once per row, and trunc(x + (x - trunc(x)))
-- is llround(x) (x - trunc(x) and the sum are exact in double precision), a whole number the
-- double sum adds exactly below 2^53 millionths. Four float steps a figure instead of a dozen
-- and bigint sums, which were most of a long period's time.
-- One statement, inlined into the caller's: each part of the period and each kind look up
-- their range in the index with both ends (a nested loop over the few parts), and the rows go
-- straight into the grouping, not through a function's result store (which spilled to disk at
-- a hundred thousand rows). k is the key, -2147483648 for none.
create function bill_sums(kinds text, dim text, fromtime text, totime text)
returns table(k bigint, total double precision, amount double precision, ml double precision, cb double precision,
              jjtc double precision, minprice double precision, maxprice double precision)
language sql stable as $$
  select nullif(fig.k, -2147483648),
         sum(trunc(fig.total + (fig.total - trunc(fig.total)))) / 1000000,
         sum(trunc(fig.amount + (fig.amount - trunc(fig.amount)))) / 1000000,
         sum(trunc(fig.ml + (fig.ml - trunc(fig.ml)))) / 1000000,
         sum(trunc(fig.cb + (fig.cb - trunc(fig.cb)))) / 1000000,
         sum(trunc(fig.jjtc + (fig.jjtc - trunc(fig.jjtc)))) / 1000000,
         min(fig.minprice), max(fig.maxprice)
  from bill_sums_parts($2, $3, $4) as p
  cross join unnest(string_to_array($1, ',')) as kind
  cross join lateral (
    select coalesce(case $2 when 'g' then d.goodsid when 'c' then d.companyid when 'j' then d.jbrid
                            when 'u' then d.userid when 'x' then d.cxyid end, -2147483648) as k,
           d.total * 1000000::double precision as total, d.amount * 1000000::double precision as amount,
           d.ml * case when kind in ({kinds:turned}) then -1000000::double precision else 1000000::double precision end as ml,
           d.cb * case when kind in ({kinds:turned}) then -1000000::double precision else 1000000::double precision end as cb,
           d.jjtc * 1000000::double precision as jjtc, d.price as minprice, d.price as maxprice
    from t_bill_detail d
    where p.grain = 'l' and d.ywlx = kind::citext and d.fsrq between p.first and p.last
    union all
    select s.k, s.total * 1000000::double precision, s.amount * 1000000::double precision,
           s.ml * case when kind in ({kinds:turned}) then -1000000::double precision else 1000000::double precision end,
           s.cb * case when kind in ({kinds:turned}) then -1000000::double precision else 1000000::double precision end,
           s.jjtc * 1000000::double precision, s.minprice, s.maxprice
    from t_bill_sums s
    where p.grain <> 'l' and s.ywlx = kind and s.dim = $2 and s.grain = p.grain and s.yf between p.first and p.last
  ) as fig
  where kind <> ''
  group by fig.k
$$;

-- ---------------------------------------------------------------- goods search
-- The goods' fuzzy searches (GoodsLike, core/masterdata/goodslist.h): the typed text anywhere
-- in the pinyin, the name, the barcode or the own code, as "cast(col as text) ilike", which
-- these trigram indexes serve (a file's program searches an index in its own memory instead).
create extension if not exists pg_trgm;
create index ix_goods_pym_trgm on t_goods_info using gin (cast(pym as text) gin_trgm_ops);
create index ix_goods_company_trgm on t_goods_info using gin (cast(company as text) gin_trgm_ops);
create index ix_goods_tm_trgm on t_goods_info using gin (cast(tm as text) gin_trgm_ops);
create index ix_goods_zbtm_trgm on t_goods_info using gin (cast(zbtm as text) gin_trgm_ops);

-- ---------------------------------------------------------------- paged lists
-- The paged lists (core/reports/paging.h) read their lines a page at a time by day and key,
-- nulls first as the file orders them (ToPostgres writes "nulls first" into every ascending
-- ORDER BY item and "nulls last" into every descending one, which a plain index does not
-- serve): in these indexes' order a page is read from either end, or on from another page,
-- without sorting the lines before it, and a sort by a figure, or by a name of the goods, the
-- partner or the handler, reads the figures and keys from the index alone. The lines of one kind have an index each: one keyed by the kind would compare
-- the caseless kind letter by letter at every entry it reads (a whole kind of a million lines,
-- sorted by amount: seconds), while a kind's own index holds nothing else, and a statement of
-- that kind is planned for its value (plan_cache_mode). Every kind of the table of kinds has
-- one, written in below (core/data/kindsql.h). Every login builds those a server's shop of an
-- earlier build lacks (EnsurePageIndexes, core/data/schemaobjects.h).
create index ix_page_lines on t_bill_detail(fsrq nulls first, id nulls first) include (total, amount, price, goodsid, companyid, jbrid);
-- {page indexes of the kinds}
create index ix_page_lines_no_kind on t_bill_detail(fsrq nulls first, id nulls first) include (total, amount, price, goodsid, companyid, jbrid) where ywlx is null;
-- A kind's lines by amount, for a list of one kind sorted by 金额 (a page walks it and
-- checks the day from the index; only a page's entries compare the caseless kind).
create index ix_page_kind_amount on t_bill_detail(ywlx, amount nulls first, id nulls first) include (fsrq);
-- The goods in code order, nulls first (进销存汇总, a row per goods).
create index ix_page_goods on t_goods_info(goodsid nulls first);

