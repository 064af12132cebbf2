-- What a shop on a PostgreSQL server has in place of schema.sql's SQLite-only statements
-- (core/data/pgschema.h): the triggers that keep the summary buckets, bill_sums(), and the
-- views PostgresOwnViews() names. PostgresSchemaSql() runs it after schema.sql's tables,
-- indexes and views, before the fresh shop's rows.
--
-- Each trigger has the name and the effect of its SQLite twin: the same buckets in
-- t_bill_sums, t_header_sums, t_ledger_sums and t_kind_sums. A WHEN that reads another table is tested in
-- the function. The lists of kinds ("{kinds:<list>}") are written in from the table of
-- kinds (core/data/kindsql.h). PostgreSQL fires the triggers of one event in the order of their names, and
-- SQLite the newest first: for tr_hsums_upd_new and tr_hsums_upd_old the two agree (the
-- new buckets are added before the old ones are taken off), which matters where both are
-- one bucket.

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

-- Adds one line's figures to a bucket of t_bill_sums (the prices to the goods buckets only).
-- PL/pgSQL keeps the insert's plan for the session; an SQL function would plan it every call.
create function kept_bill_add(p_ywlx citext, p_dim text, p_grain text, p_yf text, p_k bigint,
                              p_total double precision, p_amount double precision, p_ml double precision,
                              p_cb double precision, p_jjtc double precision,
                              p_minprice double precision, p_maxprice double precision)
returns void language plpgsql as $$
begin
  insert into t_bill_sums as s values(p_ywlx, p_dim, p_grain, p_yf, p_k, 1,
    p_total, p_amount, p_ml, p_cb, p_jjtc, p_minprice, p_maxprice)
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+1,
    total=coalesce(s.total+excluded.total, s.total, excluded.total),
    amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount),
    ml=coalesce(s.ml+excluded.ml, s.ml, excluded.ml),
    cb=coalesce(s.cb+excluded.cb, s.cb, excluded.cb),
    jjtc=coalesce(s.jjtc+excluded.jjtc, s.jjtc, excluded.jjtc),
    minprice=coalesce(least(s.minprice, excluded.minprice), s.minprice, excluded.minprice),
    maxprice=coalesce(greatest(s.maxprice, excluded.maxprice), s.maxprice, excluded.maxprice);
end $$;

-- Takes a deleted line's figures off its bucket; a bucket left without lines goes. These
-- helpers are PL/pgSQL for the same reason as kept_bill_add.
create function kept_bill_take(p_ywlx citext, p_dim text, p_grain text, p_yf text, p_k bigint,
                               p_total double precision, p_amount double precision, p_ml double precision,
                               p_cb double precision, p_jjtc double precision)
returns void language plpgsql as $$
begin
  update t_bill_sums set n=n-1, total=coalesce(total-p_total, total), amount=coalesce(amount-p_amount, amount),
    ml=coalesce(ml-p_ml, ml), cb=coalesce(cb-p_cb, cb), jjtc=coalesce(jjtc-p_jjtc, jjtc)
    where ywlx=p_ywlx and dim=p_dim and grain=p_grain and yf=p_yf and k=p_k;
  delete from t_bill_sums where ywlx=p_ywlx and dim=p_dim and grain=p_grain and yf=p_yf and k=p_k and n<=0;
end $$;

-- A goods bucket's lowest and highest price looked up again among the lines of its time
-- (fsrq between p_from and p_to) when the deleted line held one of them.
create function kept_goods_prices(p_ywlx citext, p_grain text, p_yf text, p_goodsid bigint, p_price double precision,
                                  p_from text, p_to text)
returns void language plpgsql as $$
declare
  lo double precision;
  hi double precision;
begin
  if not exists (select 1 from t_bill_sums where ywlx=p_ywlx and dim='g' and grain=p_grain and yf=p_yf
                 and k=coalesce(p_goodsid, -2147483648) and (p_price<=minprice or p_price>=maxprice)) then
    return;
  end if;
  -- Two statements rather than "is not distinct from", which no index serves.
  if p_goodsid is null then
    select min(price), max(price) into lo, hi from t_bill_detail
      where goodsid is null and ywlx=p_ywlx and fsrq between p_from and p_to;
  else
    select min(price), max(price) into lo, hi from t_bill_detail
      where goodsid=p_goodsid and ywlx=p_ywlx and fsrq between p_from and p_to;
  end if;
  update t_bill_sums set minprice=lo, maxprice=hi
    where ywlx=p_ywlx and dim='g' and grain=p_grain and yf=p_yf and k=coalesce(p_goodsid, -2147483648)
      and (p_price<=minprice or p_price>=maxprice);
end $$;

-- Whether a line of a document adds itself to the partner, handler, poster and business-time
-- buckets: its header is written already, or it has none (the header's insert adds the
-- lines written before it).
create function kept_line_alone(p_bseqid bigint) returns boolean language sql stable as $$
  select p_bseqid is null or exists (select 1 from t_bill_header where bseqid=p_bseqid)
$$;

-- ---------------------------------------------------------------- t_bill_sums
create function tr_sums_g_ins() returns trigger language plpgsql as $$
begin
  perform kept_bill_add(new.ywlx, 'g', 'm', substr(new.fsrq, 1, 7), coalesce(new.goodsid, -2147483648),
    new.total, new.amount, new.ml, new.cb, new.jjtc, new.price, new.price);
  perform kept_bill_add(new.ywlx, 'g', 'y', substr(new.fsrq, 1, 4), coalesce(new.goodsid, -2147483648),
    new.total, new.amount, new.ml, new.cb, new.jjtc, new.price, new.price);
  perform kept_bill_add(new.ywlx, 'g', 'q', kept_quarter(new.fsrq), coalesce(new.goodsid, -2147483648),
    new.total, new.amount, new.ml, new.cb, new.jjtc, new.price, new.price);
  return null;
end $$;
create trigger tr_sums_g_ins after insert on t_bill_detail for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:g}))
  execute function tr_sums_g_ins();

create function tr_sums_g_del() returns trigger language plpgsql as $$
declare
  m int := kept_month(old.fsrq);
  y text := substr(old.fsrq, 1, 4);
begin
  perform kept_bill_take(old.ywlx, 'g', 'm', substr(old.fsrq, 1, 7), coalesce(old.goodsid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  perform kept_goods_prices(old.ywlx, 'm', substr(old.fsrq, 1, 7), old.goodsid, old.price,
    substr(old.fsrq, 1, 7), substr(old.fsrq, 1, 7) || '~');
  perform kept_bill_take(old.ywlx, 'g', 'y', y, coalesce(old.goodsid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  perform kept_goods_prices(old.ywlx, 'y', y, old.goodsid, old.price, y, y || '~');
  perform kept_bill_take(old.ywlx, 'g', 'q', kept_quarter(old.fsrq), coalesce(old.goodsid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  perform kept_goods_prices(old.ywlx, 'q', kept_quarter(old.fsrq), old.goodsid, old.price,
    y || '-' || lpad(((m + 2) / 3 * 3 - 2)::text, 2, '0'), y || '-' || lpad(((m + 2) / 3 * 3)::text, 2, '0') || '~');
  return null;
end $$;
create trigger tr_sums_g_del after delete on t_bill_detail for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:g}))
  execute function tr_sums_g_del();

create function tr_sums_c_ins() returns trigger language plpgsql as $$
begin
  if kept_line_alone(new.bseqid) then
    perform kept_bill_add(new.ywlx, 'c', 'm', substr(new.fsrq, 1, 7), coalesce(new.companyid, -2147483648),
      new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
    perform kept_bill_add(new.ywlx, 'c', 'y', substr(new.fsrq, 1, 4), coalesce(new.companyid, -2147483648),
      new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
  end if;
  return null;
end $$;
create trigger tr_sums_c_ins after insert on t_bill_detail for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:c}))
  execute function tr_sums_c_ins();

create function tr_sums_c_del() returns trigger language plpgsql as $$
begin
  perform kept_bill_take(old.ywlx, 'c', 'm', substr(old.fsrq, 1, 7), coalesce(old.companyid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  perform kept_bill_take(old.ywlx, 'c', 'y', substr(old.fsrq, 1, 4), coalesce(old.companyid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  return null;
end $$;
create trigger tr_sums_c_del after delete on t_bill_detail for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:c}))
  execute function tr_sums_c_del();

create function tr_sums_j_ins() returns trigger language plpgsql as $$
begin
  if kept_line_alone(new.bseqid) then
    perform kept_bill_add(new.ywlx, 'j', 'm', substr(new.fsrq, 1, 7), coalesce(new.jbrid, -2147483648),
      new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
    perform kept_bill_add(new.ywlx, 'j', 'y', substr(new.fsrq, 1, 4), coalesce(new.jbrid, -2147483648),
      new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
  end if;
  return null;
end $$;
create trigger tr_sums_j_ins after insert on t_bill_detail for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:j}))
  execute function tr_sums_j_ins();

create function tr_sums_j_del() returns trigger language plpgsql as $$
begin
  perform kept_bill_take(old.ywlx, 'j', 'm', substr(old.fsrq, 1, 7), coalesce(old.jbrid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  perform kept_bill_take(old.ywlx, 'j', 'y', substr(old.fsrq, 1, 4), coalesce(old.jbrid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  return null;
end $$;
create trigger tr_sums_j_del after delete on t_bill_detail for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:j}))
  execute function tr_sums_j_del();

create function tr_sums_u_ins() returns trigger language plpgsql as $$
begin
  if kept_line_alone(new.bseqid) then
    perform kept_bill_add(new.ywlx, 'u', 'm', substr(new.fsrq, 1, 7), coalesce(new.userid, -2147483648),
      new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
    perform kept_bill_add(new.ywlx, 'u', 'y', substr(new.fsrq, 1, 4), coalesce(new.userid, -2147483648),
      new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
  end if;
  return null;
end $$;
create trigger tr_sums_u_ins after insert on t_bill_detail for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:u}))
  execute function tr_sums_u_ins();

create function tr_sums_u_del() returns trigger language plpgsql as $$
begin
  perform kept_bill_take(old.ywlx, 'u', 'm', substr(old.fsrq, 1, 7), coalesce(old.userid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  perform kept_bill_take(old.ywlx, 'u', 'y', substr(old.fsrq, 1, 4), coalesce(old.userid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  return null;
end $$;
create trigger tr_sums_u_del after delete on t_bill_detail for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:u}))
  execute function tr_sums_u_del();

create function tr_sums_x_ins() returns trigger language plpgsql as $$
begin
  perform kept_bill_add(new.ywlx, 'x', 'm', substr(new.fsrq, 1, 7), coalesce(new.cxyid, -2147483648),
    new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
  perform kept_bill_add(new.ywlx, 'x', 'y', substr(new.fsrq, 1, 4), coalesce(new.cxyid, -2147483648),
    new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
  return null;
end $$;
create trigger tr_sums_x_ins after insert on t_bill_detail for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:x}))
  execute function tr_sums_x_ins();

create function tr_sums_x_del() returns trigger language plpgsql as $$
begin
  perform kept_bill_take(old.ywlx, 'x', 'm', substr(old.fsrq, 1, 7), coalesce(old.cxyid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  perform kept_bill_take(old.ywlx, 'x', 'y', substr(old.fsrq, 1, 4), coalesce(old.cxyid, -2147483648),
    old.total, old.amount, old.ml, old.cb, old.jjtc);
  return null;
end $$;
create trigger tr_sums_x_del after delete on t_bill_detail for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:x}))
  execute function tr_sums_x_del();

create function tr_sums_d_ins() returns trigger language plpgsql as $$
begin
  if kept_line_alone(new.bseqid) then
    perform kept_bill_add(new.ywlx, 'd', 'd', new.fsrq, 0, new.total, new.amount, new.ml, new.cb, new.jjtc, null, null);
  end if;
  return null;
end $$;
create trigger tr_sums_d_ins after insert on t_bill_detail for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:d}))
  execute function tr_sums_d_ins();

create function tr_sums_d_del() returns trigger language plpgsql as $$
begin
  perform kept_bill_take(old.ywlx, 'd', 'd', old.fsrq, 0, old.total, old.amount, old.ml, old.cb, old.jjtc);
  return null;
end $$;
create trigger tr_sums_d_del after delete on t_bill_detail for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:d}))
  execute function tr_sums_d_del();

-- A header adds up its lines written before it, once per key.
create function tr_sums_doc_ins() returns trigger language plpgsql as $$
begin
  insert into t_bill_sums as s select ywlx, 'c', 'm', substr(fsrq, 1, 7), coalesce(companyid, -2147483648), count(*),
      sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc), null, null
    from t_bill_detail where bseqid=new.bseqid and fsrq is not null and ywlx in ({kinds:c})
    group by ywlx, substr(fsrq, 1, 7), coalesce(companyid, -2147483648)
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+excluded.n,
    total=coalesce(s.total+excluded.total, s.total, excluded.total), amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount),
    ml=coalesce(s.ml+excluded.ml, s.ml, excluded.ml), cb=coalesce(s.cb+excluded.cb, s.cb, excluded.cb),
    jjtc=coalesce(s.jjtc+excluded.jjtc, s.jjtc, excluded.jjtc);
  insert into t_bill_sums as s select ywlx, 'c', 'y', substr(fsrq, 1, 4), coalesce(companyid, -2147483648), count(*),
      sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc), null, null
    from t_bill_detail where bseqid=new.bseqid and fsrq is not null and ywlx in ({kinds:c})
    group by ywlx, substr(fsrq, 1, 4), coalesce(companyid, -2147483648)
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+excluded.n,
    total=coalesce(s.total+excluded.total, s.total, excluded.total), amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount),
    ml=coalesce(s.ml+excluded.ml, s.ml, excluded.ml), cb=coalesce(s.cb+excluded.cb, s.cb, excluded.cb),
    jjtc=coalesce(s.jjtc+excluded.jjtc, s.jjtc, excluded.jjtc);
  insert into t_bill_sums as s select ywlx, 'j', 'm', substr(fsrq, 1, 7), coalesce(jbrid, -2147483648), count(*),
      sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc), null, null
    from t_bill_detail where bseqid=new.bseqid and fsrq is not null and ywlx in ({kinds:j})
    group by ywlx, substr(fsrq, 1, 7), coalesce(jbrid, -2147483648)
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+excluded.n,
    total=coalesce(s.total+excluded.total, s.total, excluded.total), amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount),
    ml=coalesce(s.ml+excluded.ml, s.ml, excluded.ml), cb=coalesce(s.cb+excluded.cb, s.cb, excluded.cb),
    jjtc=coalesce(s.jjtc+excluded.jjtc, s.jjtc, excluded.jjtc);
  insert into t_bill_sums as s select ywlx, 'j', 'y', substr(fsrq, 1, 4), coalesce(jbrid, -2147483648), count(*),
      sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc), null, null
    from t_bill_detail where bseqid=new.bseqid and fsrq is not null and ywlx in ({kinds:j})
    group by ywlx, substr(fsrq, 1, 4), coalesce(jbrid, -2147483648)
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+excluded.n,
    total=coalesce(s.total+excluded.total, s.total, excluded.total), amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount),
    ml=coalesce(s.ml+excluded.ml, s.ml, excluded.ml), cb=coalesce(s.cb+excluded.cb, s.cb, excluded.cb),
    jjtc=coalesce(s.jjtc+excluded.jjtc, s.jjtc, excluded.jjtc);
  insert into t_bill_sums as s select ywlx, 'u', 'm', substr(fsrq, 1, 7), coalesce(userid, -2147483648), count(*),
      sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc), null, null
    from t_bill_detail where bseqid=new.bseqid and fsrq is not null and ywlx in ({kinds:u})
    group by ywlx, substr(fsrq, 1, 7), coalesce(userid, -2147483648)
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+excluded.n,
    total=coalesce(s.total+excluded.total, s.total, excluded.total), amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount),
    ml=coalesce(s.ml+excluded.ml, s.ml, excluded.ml), cb=coalesce(s.cb+excluded.cb, s.cb, excluded.cb),
    jjtc=coalesce(s.jjtc+excluded.jjtc, s.jjtc, excluded.jjtc);
  insert into t_bill_sums as s select ywlx, 'u', 'y', substr(fsrq, 1, 4), coalesce(userid, -2147483648), count(*),
      sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc), null, null
    from t_bill_detail where bseqid=new.bseqid and fsrq is not null and ywlx in ({kinds:u})
    group by ywlx, substr(fsrq, 1, 4), coalesce(userid, -2147483648)
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+excluded.n,
    total=coalesce(s.total+excluded.total, s.total, excluded.total), amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount),
    ml=coalesce(s.ml+excluded.ml, s.ml, excluded.ml), cb=coalesce(s.cb+excluded.cb, s.cb, excluded.cb),
    jjtc=coalesce(s.jjtc+excluded.jjtc, s.jjtc, excluded.jjtc);
  insert into t_bill_sums as s select ywlx, 'd', 'd', fsrq, 0, count(*),
      sum(total), sum(amount), sum(ml), sum(cb), sum(jjtc), null, null
    from t_bill_detail where bseqid=new.bseqid and fsrq is not null and ywlx in ({kinds:d})
    group by ywlx, fsrq
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+excluded.n,
    total=coalesce(s.total+excluded.total, s.total, excluded.total), amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount),
    ml=coalesce(s.ml+excluded.ml, s.ml, excluded.ml), cb=coalesce(s.cb+excluded.cb, s.cb, excluded.cb),
    jjtc=coalesce(s.jjtc+excluded.jjtc, s.jjtc, excluded.jjtc);
  return null;
end $$;
create trigger tr_sums_doc_ins after insert on t_bill_header for each row
  when (new.ywlx in ({kinds:cjud}))
  execute function tr_sums_doc_ins();

-- ---------------------------------------------------------------- t_header_sums
-- Adds a retail header's takings to a bucket of t_header_sums.
create function kept_header_add(h t_bill_header, p_dim text, p_grain text, p_yf text, p_k bigint)
returns void language plpgsql as $$
begin
  insert into t_header_sums as s values(h.ywlx, p_dim, p_grain, p_yf, p_k, 1,
    h.amount, h.mlje, h.zkje, h.xjje, h.ylje, h.czje, h.ssje, h.zlje, h.kdsl)
  on conflict (ywlx, dim, grain, yf, k) do update set n=s.n+1,
    amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount), mlje=coalesce(s.mlje+excluded.mlje, s.mlje, excluded.mlje),
    zkje=coalesce(s.zkje+excluded.zkje, s.zkje, excluded.zkje), xjje=coalesce(s.xjje+excluded.xjje, s.xjje, excluded.xjje),
    ylje=coalesce(s.ylje+excluded.ylje, s.ylje, excluded.ylje), czje=coalesce(s.czje+excluded.czje, s.czje, excluded.czje),
    ssje=coalesce(s.ssje+excluded.ssje, s.ssje, excluded.ssje), zlje=coalesce(s.zlje+excluded.zlje, s.zlje, excluded.zlje),
    kdsl=coalesce(s.kdsl+excluded.kdsl, s.kdsl, excluded.kdsl);
end $$;

-- Takes a header's takings off a bucket; a bucket left without headers goes.
create function kept_header_take(h t_bill_header, p_dim text, p_grain text, p_yf text, p_k bigint)
returns void language plpgsql as $$
begin
  update t_header_sums set n=n-1, amount=coalesce(amount-h.amount, amount), mlje=coalesce(mlje-h.mlje, mlje),
    zkje=coalesce(zkje-h.zkje, zkje), xjje=coalesce(xjje-h.xjje, xjje), ylje=coalesce(ylje-h.ylje, ylje),
    czje=coalesce(czje-h.czje, czje), ssje=coalesce(ssje-h.ssje, ssje), zlje=coalesce(zlje-h.zlje, zlje),
    kdsl=coalesce(kdsl-h.kdsl, kdsl)
    where ywlx=h.ywlx and dim=p_dim and grain=p_grain and yf=p_yf and k=p_k;
  delete from t_header_sums where ywlx=h.ywlx and dim=p_dim and grain=p_grain and yf=p_yf and k=p_k and n<=0;
end $$;

create function tr_hsums_ins() returns trigger language plpgsql as $$
begin
  perform kept_header_add(new, 'd', 'd', new.fsrq, 0);
  perform kept_header_add(new, 'u', 'm', substr(new.fsrq, 1, 7), coalesce(new.userid, -2147483648));
  perform kept_header_add(new, 'u', 'y', substr(new.fsrq, 1, 4), coalesce(new.userid, -2147483648));
  return null;
end $$;
create trigger tr_hsums_ins after insert on t_bill_header for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:takings}))
  execute function tr_hsums_ins();

-- The old header off its buckets (on delete and on update).
create function tr_hsums_del() returns trigger language plpgsql as $$
begin
  perform kept_header_take(old, 'd', 'd', old.fsrq, 0);
  perform kept_header_take(old, 'u', 'm', substr(old.fsrq, 1, 7), coalesce(old.userid, -2147483648));
  perform kept_header_take(old, 'u', 'y', substr(old.fsrq, 1, 4), coalesce(old.userid, -2147483648));
  return null;
end $$;
create trigger tr_hsums_del after delete on t_bill_header for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:takings}))
  execute function tr_hsums_del();
create trigger tr_hsums_upd_old after update of ywlx, fsrq, userid, amount, mlje, zkje, xjje, ylje, czje, ssje, zlje, kdsl
  on t_bill_header for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:takings}))
  execute function tr_hsums_del();
create trigger tr_hsums_upd_new after update of ywlx, fsrq, userid, amount, mlje, zkje, xjje, ylje, czje, ssje, zlje, kdsl
  on t_bill_header for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:takings}))
  execute function tr_hsums_ins();

-- ---------------------------------------------------------------- t_ledger_sums
-- Adds a statement header's figures, in whole millionths, to a bucket of t_ledger_sums.
create function kept_ledger_add(h t_bill_header, p_grain text, p_yf text)
returns void language plpgsql as $$
begin
  insert into t_ledger_sums as s values(h.ywlx::text, p_grain, p_yf, coalesce(h.companyid, -2147483648), 1,
    micro(h.amount)::bigint, micro(h.yjs)::bigint, micro(h.wjs)::bigint, micro(h.yhje)::bigint)
  on conflict (ywlx, grain, yf, k) do update set n=s.n+1,
    amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount), yjs=coalesce(s.yjs+excluded.yjs, s.yjs, excluded.yjs),
    wjs=coalesce(s.wjs+excluded.wjs, s.wjs, excluded.wjs), yhje=coalesce(s.yhje+excluded.yhje, s.yhje, excluded.yhje);
end $$;

-- Takes a statement header's figures off a bucket; a bucket left without headers goes. The
-- kind compared as plain text, as the bucket's key holds it.
create function kept_ledger_take(h t_bill_header, p_grain text, p_yf text)
returns void language plpgsql as $$
begin
  update t_ledger_sums set n=n-1, amount=coalesce(amount-micro(h.amount)::bigint, amount),
    yjs=coalesce(yjs-micro(h.yjs)::bigint, yjs), wjs=coalesce(wjs-micro(h.wjs)::bigint, wjs),
    yhje=coalesce(yhje-micro(h.yhje)::bigint, yhje)
    where ywlx=h.ywlx::text and grain=p_grain and yf=p_yf and k=coalesce(h.companyid, -2147483648);
  delete from t_ledger_sums where ywlx=h.ywlx::text and grain=p_grain and yf=p_yf and k=coalesce(h.companyid, -2147483648)
    and n<=0;
end $$;

create function tr_lsums_ins() returns trigger language plpgsql as $$
begin
  perform kept_ledger_add(new, 'm', substr(new.fsrq, 1, 7));
  perform kept_ledger_add(new, 'y', substr(new.fsrq, 1, 4));
  return null;
end $$;
create trigger tr_lsums_ins after insert on t_bill_header for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:statement}))
  execute function tr_lsums_ins();

-- The old header off its buckets (on delete and on update).
create function tr_lsums_del() returns trigger language plpgsql as $$
begin
  perform kept_ledger_take(old, 'm', substr(old.fsrq, 1, 7));
  perform kept_ledger_take(old, 'y', substr(old.fsrq, 1, 4));
  return null;
end $$;
create trigger tr_lsums_del after delete on t_bill_header for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:statement}))
  execute function tr_lsums_del();
create trigger tr_lsums_upd_old after update of ywlx, fsrq, companyid, amount, yjs, wjs, yhje
  on t_bill_header for each row
  when (old.fsrq is not null and old.ywlx in ({kinds:statement}))
  execute function tr_lsums_del();
create trigger tr_lsums_upd_new after update of ywlx, fsrq, companyid, amount, yjs, wjs, yhje
  on t_bill_header for each row
  when (new.fsrq is not null and new.ywlx in ({kinds:statement}))
  execute function tr_lsums_ins();

-- ---------------------------------------------------------------- t_kind_sums
-- Whole cents of each line's figures, as schema.sql's twins keep them.
create function tr_ksums_ins() returns trigger language plpgsql as $$
begin
  insert into t_kind_sums as s values(new.ywlx, coalesce(substr(new.fsrq, 1, 7), ''), 1,
    shown(new.total, 2), shown(new.amount, 2))
  on conflict (ywlx, yf) do update set n=s.n+1, total=coalesce(s.total+excluded.total, s.total, excluded.total),
    amount=coalesce(s.amount+excluded.amount, s.amount, excluded.amount);
  return null;
end $$;
create trigger tr_ksums_ins after insert on t_bill_detail for each row
  when (new.ywlx is not null)
  execute function tr_ksums_ins();

create function tr_ksums_del() returns trigger language plpgsql as $$
begin
  update t_kind_sums set n=n-1, total=coalesce(total-shown(old.total, 2), total),
    amount=coalesce(amount-shown(old.amount, 2), amount)
    where ywlx=old.ywlx and yf=coalesce(substr(old.fsrq, 1, 7), '');
  delete from t_kind_sums where ywlx=old.ywlx and yf=coalesce(substr(old.fsrq, 1, 7), '') and n<=0;
  return null;
end $$;
create trigger tr_ksums_del after delete on t_bill_detail for each row
  when (old.ywlx is not null)
  execute function tr_ksums_del();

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

