-- Schema of a new shop database, version 235.
-- Types: INTEGER keys and counts, REAL amounts and quantities, TEXT names (looked up by name
-- with COLLATE NOCASE, as names never depended on letter case), dates as TEXT
-- "yyyy-MM-dd hh:mm:ss" (business dates at 00:00:00), months "yyyy-MM", flags INTEGER 0/1.
-- Money totals that postings add to default to 0 so that "empty" reads and adds as 0.

-- ---------------------------------------------------------------- settings
create table t_jbsz(
  ID integer primary key autoincrement,
  BBH varchar(10),
  DAYINJI text,
  BINGKOU integer default 0, BINGKOUJIEKOU text,
  USBKOU integer default 0, USBKOUJIEKOU text,
  QIYONGGUXIAN integer default 0, GUXIANJIEKOU text, BOTELV text,
  QIANXIANGJIEKOU text, QIANXIANGJIEKOUONE integer default 0, QIANXIANGJIEKOUTWO integer default 0,
  YUNYINNAN integer default 0, YUNYINNV integer default 0, YUNYINWEISHU text default '1',
  ZHENGDAN integer default 0, ZHENGDANJIFEN real default 1, ZHENGDANBEISHU real default 1,
  DANPIN integer default 0, DANPINBEISHU real default 1,
  TIAOMAQIANG integer default 0, GUANGBIAO integer default 0,
  ZOUZHI text,
  TAITOUONE text, TAITOUTWO text,
  YEWEIONE text, YEWEITWO text, YEWEITHREE text, YEWEIFOUR text,
  BSEQID integer default 0, YOUHUI integer default 0, ZHERANG integer default 0,
  DANWEIMINGCHEN text, ADDRESS text, FUZEREN text, DIANHUA text, CHUANZHEN text,
  KAIHUHANG text, KAIHUZHANGHAO text, KAIHUMINGCHENG text,
  QIANXIANGYUE real default 0, JZBSEQID integer default 0
);

create table t_log(
  ID integer primary key autoincrement,
  czrq text, userid integer, czzy text
);
create index ix_log_czrq on t_log(czrq);

-- ---------------------------------------------------------------- users and rights
create table t_user_info(
  userid integer primary key,
  userbh varchar(20) collate nocase,
  name varchar(50) collate nocase,
  pass text,                       -- Argon2id hash, never the password
  pym varchar(30) collate nocase,
  sex varchar(10), age integer, sfz varchar(50), csrq text,
  zw varchar(50), jbgz real, jt real, sgrq text,
  bm varchar(20) collate nocase,
  bz text
);
create index ix_user_info_userbh on t_user_info(userbh);
create index ix_user_info_name on t_user_info(name);

create table t_user_fz(
  ID integer primary key autoincrement,
  userid integer, name varchar(50),
  bgdh varchar(20), czdh varchar(20), yddh varchar(20), zzdh varchar(20),
  email varchar(50), xl varchar(20), byyx varchar(50), bz text
);
create index ix_user_fz_userid on t_user_fz(userid);

create table t_user_qx(
  ID integer primary key autoincrement,
  userid integer, qxmc varchar(50)
);
create index ix_user_qx on t_user_qx(userid, qxmc);

-- ---------------------------------------------------------------- code trees
create table t_bmfl(ID integer primary key autoincrement, bmmc varchar(20) collate nocase, parentname varchar(20) collate nocase, IsBase integer default 0, bz text);
create table t_store_info(ID integer primary key autoincrement, store varchar(50) collate nocase, parentname varchar(50) collate nocase, IsBase integer default 0, bz text);
create table t_kh_class(ID integer primary key autoincrement, khmc varchar(50) collate nocase, parentname varchar(50) collate nocase, IsBase integer default 0, bz text);
create table t_goods_class(ID integer primary key autoincrement, class varchar(50) collate nocase, parentname varchar(50) collate nocase, IsBase integer default 0, bz text);
create table t_color(ID integer primary key autoincrement, color varchar(20) collate nocase, parentname varchar(20) collate nocase, IsBase integer default 0, bz text);
create table t_cc(ID integer primary key autoincrement, cc varchar(20) collate nocase, parentname varchar(20) collate nocase, IsBase integer default 0, bz text);
create table t_pp(ID integer primary key autoincrement, pp varchar(50) collate nocase, parentname varchar(50) collate nocase, IsBase integer default 0, bz text);
-- A node is found by its name: two nodes of one name would tangle the tree.
create unique index ux_bmfl on t_bmfl(bmmc);
create unique index ux_store_info on t_store_info(store);
create unique index ux_kh_class on t_kh_class(khmc);
create unique index ux_goods_class on t_goods_class(class);
create unique index ux_color on t_color(color);
create unique index ux_cc on t_cc(cc);
create unique index ux_pp on t_pp(pp);
create index ix_bmfl_parent on t_bmfl(parentname);
create index ix_store_info_parent on t_store_info(parentname);
create index ix_kh_class_parent on t_kh_class(parentname);
create index ix_goods_class_parent on t_goods_class(parentname);
create index ix_color_parent on t_color(parentname);
create index ix_cc_parent on t_cc(parentname);
create index ix_pp_parent on t_pp(parentname);

-- ---------------------------------------------------------------- goods and prices
create table t_goods_info(
  goodsid integer primary key,
  company varchar(50) collate nocase,
  goods text generated always as (company) virtual,
  spec varchar(30) collate nocase, cc varchar(20) collate nocase, jj varchar(20) collate nocase,
  color varchar(20) collate nocase, unit varchar(20) collate nocase,
  class varchar(50) collate nocase,
  tm varchar(30) collate nocase, zbtm varchar(30) collate nocase, gtbh varchar(30),
  hsdw varchar(20), hssl real default 0,
  pym varchar(30) collate nocase,
  kcsx real default 0, kcxx real default 0,
  ckjj real default 0, cksj real default 0, jjtc real default 0,
  spjr integer default 0, spjx integer default 0, fkc integer default 0,
  dpjfqy integer default 0, dpjf real default 0,
  ty integer default 0,
  bz text,
  jpg blob, jpgbs varchar(2)
);
create index ix_goods_tm on t_goods_info(tm);
create index ix_goods_zbtm on t_goods_info(zbtm);
create index ix_goods_company on t_goods_info(company);
create index ix_goods_class on t_goods_info(class);
create index ix_goods_pym on t_goods_info(pym);
create index ix_goods_attrs on t_goods_info(company, spec, unit, cc, jj, color);
-- The id and limits of every goods without its wide row: the stock list and its alarms.
create index ix_goods_stock on t_goods_info(goodsid, kcxx, kcsx);

create table t_price_cl(
  jgclid integer primary key,
  jgcl varchar(50) collate nocase,
  bz text
);
create index ix_price_cl_jgcl on t_price_cl(jgcl);

create table t_goods_price(
  ID integer primary key autoincrement,
  goodsid integer, jgclid integer,
  jgcl varchar(50) collate nocase,
  price real default 0,
  bz text
);
create unique index ux_goods_price on t_goods_price(goodsid, jgclid);
create index ix_goods_price_jgcl on t_goods_price(goodsid, jgcl);
create index ix_goods_price_strategy on t_goods_price(jgclid);

-- ---------------------------------------------------------------- stock and statistics
create table t_stock(
  goodsid integer primary key,
  total real default 0, amount real default 0, price real default 0
);
create index ix_stock_total on t_stock(total);

create table t_store(
  ID integer primary key autoincrement,
  store varchar(50) collate nocase, goodsid integer,
  total real default 0, amount real default 0, price real default 0
);
create unique index ux_store on t_store(store, goodsid);
create index ix_store_goods on t_store(goodsid);

create table t_jxc(
  goodsid integer primary key,
  total real default 0, amount real default 0,
  totalqc real default 0, amountqc real default 0,
  totalcg real default 0, amountcg real default 0,
  totalxs real default 0, amountxs real default 0,
  totalls real default 0, amountls real default 0,
  totalyk real default 0, amountyk real default 0,
  totalby real default 0, amountby real default 0,
  totalyd real default 0, amountyd real default 0,
  totaltj real default 0, amounttj real default 0,
  ml real default 0, mll real default 0,
  lsml real default 0, lsmll real default 0
);

create table t_packno(
  goodsid integer primary key,
  packno integer default 0,
  zjjj real default 0, zgjj real default 0, zdjj real default 0, pjcb real default 0
);
create table t_packthno(
  goodsid integer primary key,
  packthno integer default 0,
  pjcb real default 0
);

-- ---------------------------------------------------------------- partners
create table t_company_info(
  companyid integer primary key,
  companyinfo varchar(50) collate nocase,
  khmc varchar(50) collate nocase,
  pym varchar(30) collate nocase,
  address varchar(100), khh varchar(30) collate nocase, zh varchar(20), khxm varchar(30),
  sh varchar(50), sf varchar(30) collate nocase, name varchar(50),
  bz text,
  amountyf real default 0, yfyjs real default 0, yfwjs real default 0,
  amountys real default 0, ysyjs real default 0, yswjs real default 0
);
create index ix_company_name on t_company_info(companyinfo);
create index ix_company_khmc on t_company_info(khmc);
create index ix_company_pym on t_company_info(pym);

create table t_company_fz(
  ID integer primary key autoincrement,
  companyid integer, company varchar(50), name varchar(50),
  bgdh varchar(20), yddh varchar(20), czdh varchar(20), zzdh varchar(20),
  email varchar(50), bm varchar(20), zw varchar(50), bz text
);
create index ix_company_fz on t_company_fz(companyid);

-- ---------------------------------------------------------------- posted documents
create table t_bill_header(
  ID integer primary key autoincrement,
  bseqid integer not null,
  ywlx varchar(20) collate nocase,
  companyid integer,
  amount real default 0, yjs real default 0, wjs real default 0, yhje real default 0,
  userid integer, jbrid integer,
  store varchar(50) collate nocase,
  fsrq text, czrq text,
  bz text,
  qkje real,
  zdzk real, zkje real, card varchar(30) collate nocase,
  mlje real, xjje real, ylje real, czje real, ssje real, zlje real,
  kdsl integer, jfamount real,
  qxjb integer not null default 0,  -- handed over at the cash box
  qxfsrq text
);
create unique index ux_header_bseqid on t_bill_header(bseqid);
create index ix_header_fsrq on t_bill_header(fsrq, ywlx);
-- The till's takings per day or cashier read from this index alone.
create index ix_header_takings on t_bill_header(ywlx, fsrq, userid, amount, mlje, zkje, xjje, ylje, czje, ssje,
  zlje, kdsl);
create index ix_header_company on t_bill_header(companyid);
create index ix_header_qx on t_bill_header(qxjb, ywlx);
create index ix_header_qxfsrq on t_bill_header(qxfsrq);
create index ix_header_userid on t_bill_header(userid);
create index ix_header_jbrid on t_bill_header(jbrid);

create table t_bill_detail(
  ID integer primary key autoincrement,
  bseqid integer,
  goodsid integer,
  ywlx varchar(20) collate nocase,
  companyid integer,
  price real default 0, total real default 0, amount real default 0,
  userid integer, jbrid integer,
  store varchar(50) collate nocase,
  tjyf varchar(7),
  fsrq text, czrq text,
  bz text,
  cb real, ml real, mll real, jjtc real,
  memberid integer, cxyid integer,
  jf real, jfbs integer default 0,
  pdqtotal real, byqtotal real
);
create index ix_detail_bseqid on t_bill_detail(bseqid);
-- Kind and day first, then every column the trade summaries group by or add up: a summary
-- reads the period's lines of its kinds from this index alone.
create index ix_detail_sums on t_bill_detail(ywlx, fsrq, goodsid, userid, cxyid, jbrid, companyid,
  total, amount, ml, cb, jjtc, price);
create index ix_detail_fsrq on t_bill_detail(fsrq);
create index ix_detail_goods on t_bill_detail(goodsid, fsrq);
create index ix_detail_company on t_bill_detail(companyid, fsrq);
create index ix_detail_jbrid on t_bill_detail(jbrid);
create index ix_detail_userid on t_bill_detail(userid);
create index ix_detail_cxyid on t_bill_detail(cxyid);
-- A member's lines by day with the figures the member summary adds up, which reads them from
-- this index alone; only the lines of a member (a seventh of them) are in it.
create index ix_detail_member_sums on t_bill_detail(memberid, fsrq, total, amount, ml, cb, jjtc) where memberid is not null;
-- A kind's lines by amount: a paged list of one kind sorted by 金额 walks it from either end
-- and checks the day from the index, instead of sorting the kind's lines for every page. The
-- server has its own form of it (schema_pg.sql), nulls first as the pages order them.
create index ix_page_kind_amount on t_bill_detail(ywlx, amount, ID, fsrq);

-- ---------------------------------------------------------------- trade sums
-- The posted lines of the traded kinds added up per month and per year by goods (g),
-- partner (c), handler (j), poster (u) and promoter (x), and per business time (d), kept by
-- the triggers below, so that a summary over a long period adds up a few buckets and only
-- the lines of its partial months. k is the key, -2147483648 where the line has none;
-- minprice and maxprice are kept for goods only. grain: y year (yf 'yyyy'), m month
-- (yf 'yyyy-MM'), d the business time itself (yf the fsrq). ywlx holds the kinds' names as
-- the triggers write them and is compared byte for byte: a server compares a caseless column
-- letter by letter, on every index entry a summary reads.
create table t_bill_sums(
  ywlx varchar(20) not null,
  dim char(1) not null,
  grain char(1) not null,
  yf varchar(19) not null,
  k integer not null,
  n integer not null,
  total real, amount real, ml real, cb real, jjtc real, minprice real, maxprice real,
  primary key(ywlx, dim, grain, yf, k)
) without rowid;

-- The goods buckets come per month, quarter ('yyyy-Qn') and year: a period inside months
-- reads its middle by quarters, a third of the rows of its months.
-- The buckets follow the lines: added on insert, taken off on delete (a goods bucket's
-- lowest and highest price looked up again when the line held one of them). The partner,
-- handler, poster and business-time buckets are keyed by the document's own values: a
-- posting writes its lines before its header, and the header's insert adds its lines up
-- once per key (tr_sums_doc_ins); a line added to a document whose header is written
-- already, or to none, adds itself.
-- The triggers of each kept table are written in at its line "-- {triggers of <table>}"
-- from the table's rules (core/data/keptsql.h), the kinds from the table of kinds
-- (core/data/kindsql.h), before the script runs; schema_pg.sql has the same line for a server.
-- {triggers of t_bill_sums}

-- The till's takings of the retail headers added up per business time (d, yf the fsrq) and
-- per cashier (u, k the userid) by month and year, kept like t_bill_sums by the triggers
-- below, so that the takings summaries read a few buckets and the headers of the partial
-- months only. A header changed after posting leaves its old buckets and joins its new ones.
create table t_header_sums(
  ywlx varchar(20) collate nocase not null,
  dim char(1) not null,
  grain char(1) not null,
  yf varchar(19) not null,
  k integer not null,
  n integer not null,
  amount real, mlje real, zkje real, xjje real, ylje real, czje real, ssje real, zlje real, kdsl integer,
  primary key(ywlx, dim, grain, yf, k)
) without rowid;

-- {triggers of t_header_sums}

-- The headers of the partners' statements (应付汇总, 应收汇总) added up per kind, partner (k,
-- -2147483648 for none) and month (grain 'm', yf 'yyyy-MM') or year ('y', 'yyyy'), each figure
-- in whole millionths, so that a summary over a long period reads a few buckets and the headers
-- of its partial months only, and its sums are the headers' own to the cent. Settlement
-- changes a header's figures: it leaves its old buckets and joins its new ones. Built for a
-- file written before it by a named migration (core/login/kepttotals.h).
create table t_ledger_sums(
  ywlx varchar(20) not null,
  grain char(1) not null,
  yf varchar(7) not null,
  k integer not null,
  n integer not null,
  amount integer, yjs integer, wjs integer, yhje integer,
  primary key(ywlx, grain, yf, k)
) without rowid;

-- {triggers of t_ledger_sums}

-- The named migrations applied to this file (core/login/migrations.h), each once.
create table t_migration(name varchar(100) primary key, applied varchar(19));

-- What the database says of itself (core/data/schemastate.h): the newest build generation that
-- upgraded it, what each kept table was counted by.
create table t_schema_state(name varchar(100) primary key, value text);
-- {schema state}

-- Every posted line of a kind added up per month (yf 'yyyy-MM', '' for a line without a
-- business time), so that goods tracking lists every line of the shop with its kinds' counts
-- and sums without reading them. Kept on insert and delete (a posted line is never changed, as
-- for t_bill_sums); a line without a kind is left to the lines themselves. total and amount are
-- whole cents: each line's figure as the line lists show it ("0.00"), so that a footer read
-- from here is the sum of the rows on screen: shown(v, 2) (core/data/billsums.h), written out
-- in a file's triggers, as a trigger calls no function of the program, whatever decimals a
-- line holds. Files of earlier builds kept the figures themselves, or cents by another rule:
-- the login counts the table anew (core/login/kepttotals.h).
create table t_kind_sums(
  ywlx varchar(20) collate nocase not null,
  yf varchar(7) not null,
  n integer not null,
  total real, amount real,
  primary key(ywlx, yf)
) without rowid;

-- {triggers of t_kind_sums}

-- ---------------------------------------------------------------- open bills, settlement, money
create table t_yfjs_detail(
  ID integer primary key autoincrement,
  ywlx varchar(20) collate nocase, bseqid integer,
  companyid integer, companyinfo varchar(50) collate nocase,
  amount real default 0, yhje real default 0, yjs real default 0, wjs real default 0,
  fsrq text, bz text
);
create index ix_yfjs_company on t_yfjs_detail(companyid);
create index ix_yfjs_bseqid on t_yfjs_detail(bseqid);

create table t_ysjs_detail(
  ID integer primary key autoincrement,
  ywlx varchar(20) collate nocase, bseqid integer,
  companyid integer, companyinfo varchar(50) collate nocase,
  amount real default 0, yhje real default 0, yjs real default 0, wjs real default 0,
  fsrq text, bz text
);
create index ix_ysjs_company on t_ysjs_detail(companyid);
create index ix_ysjs_bseqid on t_ysjs_detail(bseqid);

create table t_js_detail(
  ID integer primary key autoincrement,
  jslx varchar(10) collate nocase, ywlx varchar(20) collate nocase,
  bseqid integer,
  companyid integer, companyinfo varchar(50) collate nocase,
  amount real, jsamount real, yhje real, yjs real, wjs real,
  userid integer, jbrid integer,
  fsrq text, czrq text,
  jsbseqid integer,
  bz text
);
create index ix_js_jslx_fsrq on t_js_detail(jslx, fsrq);
create index ix_js_company on t_js_detail(companyid);
create index ix_js_companyinfo on t_js_detail(companyinfo);
create index ix_js_bseqid on t_js_detail(bseqid);
create index ix_js_jsbseqid on t_js_detail(jsbseqid);
create index ix_js_fsrq on t_js_detail(fsrq);

create table t_sz_detail(
  ID integer primary key autoincrement,
  szlb varchar(10), szxm varchar(20) collate nocase,
  jsbseqid integer, companyid integer,
  sr real, srzh varchar(50) collate nocase,
  zc real, zczh varchar(50) collate nocase,
  jsfs varchar(20), jbrid integer,
  amount real, bseqid integer, yhje real,
  userid integer,
  fsrq text, kprq text,
  bz text
);
create index ix_sz_fsrq on t_sz_detail(fsrq);
create index ix_sz_srzh on t_sz_detail(srzh);
create index ix_sz_zczh on t_sz_detail(zczh);
create index ix_sz_szxm on t_sz_detail(szxm, companyid);
create index ix_sz_jsbseqid on t_sz_detail(jsbseqid);
create index ix_sz_bseqid on t_sz_detail(bseqid);
create index ix_sz_company on t_sz_detail(companyid);

create table t_yh_detail(
  ID integer primary key autoincrement,
  yhname varchar(50) collate nocase,
  qcje real default 0, sr real default 0, zc real default 0, amount real default 0,
  bz text
);
create unique index ux_yh_detail on t_yh_detail(yhname);

-- ---------------------------------------------------------------- work tables (unposted lines, in entry order)
create table t_buy_rk(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text);
create table t_buy_th(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text);
create table t_sale_ck(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text);
create table t_sale_th(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text);
create table t_buy_dd(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text);
create table t_sale_dd(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text);
create table t_buy_tj(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), price real, total real, amount real, dh varchar(14), store varchar(50), bz text);
-- The retail return's lines carry the till they are entered at (workstation), as the cart does.
create table t_sale_ls_th(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text, workstation varchar(40));
create table t_yd_rk(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text);
create table t_yd_ck(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), price real default 0, total real default 0, amount real default 0, bz text);
create table t_check_rk(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), total real default 0, bz text);
create table t_check_ck(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), total real default 0, bz text);
create table t_store_yd(ID integer primary key autoincrement, goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20), company varchar(50), color varchar(20), store varchar(50), total real default 0, bz text);
-- Orders taken over into a receipt or delivery (ywlx: the target's kind); the order itself stays unmarked.
create table t_ddzr(ID integer primary key autoincrement, bseqid integer, ywlx varchar(20), userid integer, czrq text);
create index ix_ddzr on t_ddzr(bseqid, ywlx);

-- POS cart and held bills
create table t_sale(
  ID integer primary key autoincrement,
  goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20),
  company varchar(50), color varchar(20), store varchar(50),
  price real default 0, total real default 0, amount real default 0, bz text,
  dpzk real default 100,
  bqj real, hs integer default 0,
  workstation varchar(40)  -- the till whose cart the line is in (config.ini [WORKSTATION] ID)
);
create table t_sale_gdqd(
  ID integer primary key autoincrement,
  fsrq text,
  goodsid integer, goods varchar(100), spec varchar(30), unit varchar(20), jj varchar(20), cc varchar(20),
  company varchar(50), color varchar(20), store varchar(50),
  price real default 0, total real default 0, amount real default 0, bz text,
  dpzk real default 100,
  card varchar(30), jgcl varchar(50), cxyname varchar(50),
  bqj real, ywlx varchar(20),
  hs integer default 0,  -- the line was entered in the conversion unit, as in t_sale
  gdid integer           -- the hold's own key: two holds in one second stay two bills
);
create index ix_sale_gdqd_fsrq on t_sale_gdqd(fsrq);
create index ix_sale_gdqd_gdid on t_sale_gdqd(gdid);

-- ---------------------------------------------------------------- cash box
create table t_qxjb(
  ID integer primary key autoincrement,
  fsrq text,
  amountsy real default 0, scjy real default 0, amountck real default 0, bcjy real default 0,
  yhje real default 0, mlje real default 0, ylje real default 0, ssje real default 0,
  czje real default 0, zlje real default 0,
  jzbseqid integer, kdl integer,
  userid integer, bz text
);
create index ix_qxjb_fsrq on t_qxjb(fsrq);

-- ---------------------------------------------------------------- members
create table t_member(
  memberid integer primary key,
  card varchar(30) collate nocase,
  member varchar(50) collate nocase,
  pym varchar(30) collate nocase,
  hydj varchar(20) collate nocase, djzk real,
  sex varchar(10), age integer default 0,
  csrq text, sfz varchar(50) collate nocase, sj varchar(20) collate nocase, dh varchar(20), address varchar(100),
  jdrq text,
  ty integer default 0,
  xfcs integer default 0, czcs integer default 0,
  jf real default 0, ydjf real default 0, dzqb real default 0,
  bz text,
  jpg blob, jpgbs varchar(2)
);
create index ix_member_card on t_member(card);
create index ix_member_csrq on t_member(substr(csrq, 6, 5));

create table t_member_dj(
  ID integer primary key autoincrement,
  hydj varchar(20) collate nocase,
  djjf real, djzk real default 100, zkqy integer default 0,
  bz text
);
create index ix_member_dj on t_member_dj(hydj);

create table t_member_gz(
  ID integer primary key autoincrement,
  card varchar(30) collate nocase,
  cznr varchar(20),
  amount real, xfjf real, xfqb real,
  dhzp varchar(50), total real, xcard varchar(30),
  fsrq text, userid integer, bseqid integer,
  bz text
);
create index ix_member_gz_card on t_member_gz(card);
create index ix_member_gz_fsrq on t_member_gz(fsrq);

create table t_zp_detail(
  ID integer primary key autoincrement,
  zpmc varchar(50) collate nocase,
  xfjf real default 0, cb real default 0, ydsl real default 0, cbje real default 0,
  bz text
);

-- ---------------------------------------------------------------- schedule and attendance
create table t_rc(ID integer primary key autoincrement, txtime text, bz text, mr integer default 0);
create index ix_rc_txtime on t_rc(txtime);
create table t_ygkq(ID integer primary key autoincrement, userbh varchar(20) collate nocase, name varchar(50), gzrq text, swsb varchar(20), swxb varchar(20), zwsb varchar(20), zwxb varchar(20), xwsb varchar(20), xwxb varchar(20), cd integer, zt integer, bz text);
create index ix_ygkq on t_ygkq(userbh, gzrq);
create index ix_ygkq_gzrq on t_ygkq(gzrq);
create table t_jbkq(ID integer primary key autoincrement, userbh varchar(20) collate nocase, name varchar(50), gzrq text, jbsj real, jbyy varchar(20), pzr varchar(20), bz text);
create index ix_jbkq on t_jbkq(gzrq);
create table t_qjkq(ID integer primary key autoincrement, userbh varchar(20) collate nocase, name varchar(50), gzrq text, qjsj real, qjyy varchar(20), pzr varchar(20), bz text);
create index ix_qjkq on t_qjkq(gzrq);

-- ---------------------------------------------------------------- import staging
create table t_goods_dr(ID integer primary key autoincrement, goodsid integer, class varchar(50), company varchar(50), spec varchar(30), cc varchar(20), jj varchar(20), color varchar(20), unit varchar(20), pym varchar(30), price real, total real, lsj real, hyj real, pfj real, jjtc real, kcsx real, kcxx real, spjr integer, spjx integer, fkc integer, cksj real, ckjj real, zgsj real, zgqy integer, zdsj real, zdqy integer, dpjf real, dpjfqy integer, ty integer, gtbh varchar(30), zbtm varchar(30), tm varchar(30), bz text);
create table t_member_dr(ID integer primary key autoincrement, hydj varchar(20), djzk integer, memeberid integer, card varchar(30), member varchar(50), pym varchar(30), sex varchar(10), age integer, csrq text, sfz varchar(50), sj varchar(20), dh varchar(20), address varchar(100), jdrq text, xfcs integer, czcs integer, jf real, ydjf real, dzqb real, bz text);
create table t_company_dr(ID integer primary key autoincrement, companyid integer, company varchar(50), pym varchar(30), address varchar(100), khmc varchar(50), khh varchar(30), zh varchar(20), khxm varchar(30), sh varchar(50), sf varchar(30), name varchar(50), bgdh varchar(20), czdh varchar(20), yddh varchar(20), zzdh varchar(20), email varchar(50), bm varchar(20), zw varchar(50), bz text);

-- ================================================================ views
-- Posted lines with goods, partner and handler (name = the handler).
create view t_detail as
select d.ID, d.bseqid, d.ywlx, d.goodsid,
       g.goods, g.company, g.spec, g.cc, g.unit, g.jj, g.color, g.class, g.tm, g.zbtm, g.pym,
       d.companyid, c.companyinfo, c.khmc,
       d.store, d.price, d.total, d.amount, d.cb, d.ml, d.mll, d.jjtc,
       d.userid, d.jbrid, d.cxyid, d.memberid, d.jf, d.jfbs,
       d.tjyf, d.fsrq, d.czrq, d.bz, d.pdqtotal, d.byqtotal,
       j.name as name
from t_bill_detail d
left join t_goods_info g on g.goodsid = d.goodsid
left join t_company_info c on c.companyid = d.companyid
left join t_user_info j on j.userid = d.jbrid;

-- The same lines for summaries (name = the user who posted the line, the cashier at the till).
create view t_detail_detail as
select d.ID, d.bseqid, d.ywlx, d.goodsid,
       g.goods, g.company, g.spec, g.cc, g.unit, g.jj, g.color, g.class, g.tm, g.zbtm, g.pym,
       d.companyid, c.companyinfo, c.khmc,
       d.store, d.price, d.total, d.amount, d.cb, d.ml, d.mll, d.jjtc,
       d.userid, d.jbrid, d.cxyid, d.memberid,
       d.tjyf, d.fsrq, d.czrq, d.bz,
       u.name as name
from t_bill_detail d
left join t_goods_info g on g.goodsid = d.goodsid
left join t_company_info c on c.companyid = d.companyid
left join t_user_info u on u.userid = d.userid;

-- Lines by handler: userid is the handler.
create view t_jbr_detail as
select d.jbrid as userid, u.name as name, d.bseqid, d.ywlx, d.goodsid, d.companyid,
       d.total, d.amount, d.cb, d.ml, d.jjtc, d.fsrq, d.store
from t_bill_detail d
left join t_user_info u on u.userid = d.jbrid;

-- Lines by promoter: userid is the promoter.
create view t_cxy_detail as
select d.cxyid as userid, u.name as name, d.bseqid, d.ywlx, d.goodsid, d.companyid,
       d.total, d.amount, d.cb, d.ml, d.jjtc, d.fsrq, d.store
from t_bill_detail d
left join t_user_info u on u.userid = d.cxyid;

-- Headers with partner name, handler name (name) and operator name (czyname).
create view t_header as
select h.ID, h.bseqid, h.ywlx, h.companyid, c.companyinfo,
       h.amount, h.yjs, h.wjs, h.yhje, h.userid, h.jbrid, h.store, h.fsrq, h.czrq, h.bz, h.qkje,
       h.zdzk, h.zkje, h.card, h.mlje, h.xjje, h.ylje, h.czje, h.ssje, h.zlje, h.kdsl, h.jfamount,
       h.qxjb, h.qxfsrq,
       j.name as name, u.name as czyname
from t_bill_header h
left join t_company_info c on c.companyid = h.companyid
left join t_user_info j on j.userid = h.jbrid
left join t_user_info u on u.userid = h.userid;

create view t_stock_detail as
select s.goodsid, g.goods, g.company, g.spec, g.cc, g.unit, g.jj, g.color, g.class,
       g.tm, g.zbtm, g.pym, g.gtbh, g.hsdw, g.hssl, g.ty, g.spjr, g.spjx, g.fkc,
       coalesce(g.kcsx, 0) as kcsx, coalesce(g.kcxx, 0) as kcxx,
       s.total, s.price, s.amount, g.bz
from t_stock s
join t_goods_info g on g.goodsid = s.goodsid;

create view t_store_detail as
select st.ID, st.store, st.goodsid, g.goods, g.company, g.spec, g.cc, g.unit, g.jj, g.color, g.class,
       g.tm, g.zbtm, g.pym, g.gtbh, g.hsdw, g.hssl, g.ty, g.spjr, g.spjx, g.fkc,
       coalesce(g.kcsx, 0) as kcsx, coalesce(g.kcxx, 0) as kcxx,
       st.total, st.price, st.amount, g.bz
from t_store st
join t_goods_info g on g.goodsid = st.goodsid;

-- Every goods with its running figures; goods that never moved show zeros.
create view t_jxc_detail as
select g.goodsid, g.goods, g.company, g.spec, g.cc, g.unit, g.jj, g.color, g.class, g.tm, g.zbtm, g.pym,
       coalesce(x.total, 0) as total, coalesce(x.amount, 0) as amount,
       coalesce(x.totalqc, 0) as totalqc, coalesce(x.amountqc, 0) as amountqc,
       coalesce(x.totalcg, 0) as totalcg, coalesce(x.amountcg, 0) as amountcg,
       coalesce(x.totalxs, 0) as totalxs, coalesce(x.amountxs, 0) as amountxs,
       coalesce(x.totalls, 0) as totalls, coalesce(x.amountls, 0) as amountls,
       coalesce(x.totalyk, 0) as totalyk, coalesce(x.amountyk, 0) as amountyk,
       coalesce(x.totalby, 0) as totalby, coalesce(x.amountby, 0) as amountby,
       coalesce(x.totalyd, 0) as totalyd, coalesce(x.amountyd, 0) as amountyd,
       coalesce(x.totaltj, 0) as totaltj, coalesce(x.amounttj, 0) as amounttj,
       coalesce(x.ml, 0) as ml, coalesce(x.mll, 0) as mll,
       coalesce(x.lsml, 0) as lsml, coalesce(x.lsmll, 0) as lsmll
from t_goods_info g
left join t_jxc x on x.goodsid = g.goodsid;

-- Price rows with their goods; rows left by a deleted goods still show.
create view t_goods_price_detail as
select p.ID, p.goodsid, p.jgclid, p.jgcl, p.price, p.bz as pricebz,
       g.goods, g.company, g.spec, g.cc, g.unit, g.jj, g.color, g.class, g.tm, g.zbtm, g.pym, g.bz
from t_goods_price p
left join t_goods_info g on g.goodsid = p.goodsid;

create view t_price_cl_detail as
select jgclid, jgcl, bz from t_price_cl;

create view t_user_info_detail as
select userid, userbh, name, pym, sex, age, sfz, csrq, zw, jbgz, jt, sgrq, bm, bz
from t_user_info;

create view t_company_info_detail as
select * from t_company_info;

create view t_log_detail as
select l.ID, l.czrq, l.userid, u.name, l.czzy
from t_log l
left join t_user_info u on u.userid = l.userid;

-- Settlement rows with partner and handler. Vouchers store no partner name: it comes from
-- the partner record. Grids bind the handler as "t_jbr.name" or jbrname.
create view t_js_detail_detail as
select js.ID, js.jslx, js.ywlx, js.bseqid, js.companyid,
       coalesce(js.companyinfo, c.companyinfo) as companyinfo, c.pym,
       js.amount, js.jsamount, js.yhje, js.yjs, js.wjs, js.userid, js.jbrid,
       js.fsrq, js.czrq, js.jsbseqid, js.bz,
       j.name as "t_jbr.name", j.name as jbrname
from t_js_detail js
left join t_company_info c on c.companyid = js.companyid
left join t_user_info j on j.userid = js.jbrid;

-- One row per bill of the payable and receivable sides, with its current settled and open
-- amounts (the header is kept current by settlement); summing ledger rows would count a
-- settled bill once per settlement. Opening stock is booked as a purchase receipt.
create view t_js_detail_hz as
select h.bseqid, h.companyid, c.companyinfo,
       {statement-listed-as} as ywlx,
       case when h.ywlx in ({kinds:receivable}) then '应收' else '应付' end as jslx,
       h.amount, h.yjs, h.wjs, h.yhje, h.fsrq
from t_bill_header h
left join t_company_info c on c.companyid = h.companyid
where h.ywlx in ({kinds:statement});

-- The cash book with partner and handler (the till's takings are rows of their own, item
-- POS营业款, booked by each cash-box handover into 现金).
create view t_sz_detail_detail as
select sz.ID, sz.szlb, sz.szxm, sz.jsbseqid, sz.companyid, c.companyinfo, c.pym,
       sz.sr, sz.srzh, sz.zc, sz.zczh, sz.jsfs, sz.jbrid, sz.amount, sz.bseqid, sz.yhje,
       sz.userid, sz.fsrq, sz.kprq, sz.bz,
       j.name as "t_jbr.name", j.name as jbrname
from t_sz_detail sz
left join t_company_info c on c.companyid = sz.companyid
left join t_user_info j on j.userid = sz.jbrid;

-- Member sales: posted lines that carry a member.
create view t_member_detail as
select d.ID, d.bseqid, d.ywlx, d.memberid, m.card, m.member, m.pym, m.sj, m.sfz,
       d.goodsid, g.goods, g.company, g.spec, g.cc, g.unit, g.jj, g.color, g.class,
       d.price, d.total, d.amount, d.cb, d.ml, d.mll, d.jjtc, d.jf, d.fsrq, d.bz
from t_bill_detail d
join t_member m on m.memberid = d.memberid
left join t_goods_info g on g.goodsid = d.goodsid
where d.memberid is not null;

create view t_member_hz as
select d.memberid, m.card, m.member, d.ywlx, d.total, d.amount, d.ml, d.cb, d.jjtc, d.fsrq
from t_bill_detail d
join t_member m on m.memberid = d.memberid
where d.memberid is not null;

create view t_member_gz_detail as
select z.ID, z.card, z.cznr, z.amount, z.xfjf, z.xfqb, z.dhzp, z.total, z.xcard, z.fsrq,
       z.userid, z.bseqid, z.bz,
       m.memberid, m.member, m.pym, m.sj, m.sfz, m.dh,
       u.name as name
from t_member_gz z
left join t_member m on m.card = z.card
left join t_user_info u on u.userid = z.userid;

create view t_rc_cx as
select ID, txtime, bz, mr from t_rc;

-- ---------------------------------------------------------------- key views
-- The next key is one more than the largest of the view. Each view also takes the keys that
-- other rows still carry, so a new record never inherits a deleted one's leftover rows.
-- Every part is its own max(), an index seek: SQLite does not push a max() over the view
-- into the parts of a union.
create view t_user_id as
select userid from t_user_info
union all select max(userid) from t_user_qx
union all select max(userid) from t_user_fz
union all select max(userid) from t_bill_header
union all select max(jbrid) from t_bill_header
union all select max(userid) from t_bill_detail
union all select max(jbrid) from t_bill_detail
union all select max(cxyid) from t_bill_detail;

create view t_company_id as
select max(companyid) as companyid from t_company_info
union all select max(companyid) from t_company_fz
union all select max(companyid) from t_bill_header
union all select max(companyid) from t_bill_detail
union all select max(companyid) from t_yfjs_detail
union all select max(companyid) from t_ysjs_detail
union all select max(companyid) from t_js_detail
union all select max(companyid) from t_sz_detail;

create view t_goods_id as
select max(goodsid) as goodsid from t_goods_info
union all select max(goodsid) from t_stock
union all select max(goodsid) from t_store
union all select max(goodsid) from t_jxc
union all select max(goodsid) from t_goods_price
union all select max(goodsid) from t_packno
union all select max(goodsid) from t_packthno
union all select max(goodsid) from t_bill_detail;

-- Every card with its member (the member editor tests a new card here), then the key parts,
-- which carry no card: the allocator reads "where card is null", which reaches the cards'
-- part as an index seek, and the scalar max() parts as seeks too.
create view t_member_id as
select memberid, card from t_member where card is not null
union all select (select max(memberid) from t_member), null
union all select (select max(memberid) from t_bill_detail), null;

create view t_price_cl_id as
select jgclid from t_price_cl
union all select max(jgclid) from t_goods_price;

-- Document numbers come from the headers only: a posting writes its lines before its header
-- and asks again before each line, getting the same number until the header is stored.
create view t_bseqid as
select bseqid from t_bill_header;

-- Settlement numbers: the largest of the ledger and of the cash book. Only the maxima, so
-- that drawing a number inside a posting reads two index ends instead of the whole ledger.
create view t_js_bseqid as
select max(jsbseqid) as jsbseqid from t_js_detail
union all select max(jsbseqid) from t_sz_detail;

-- ================================================================ rows of a fresh shop
insert into t_jbsz(BBH) values('235');
insert into t_user_info(userid, userbh, name, pym, sex) values(1, '001', '系统管理员', 'xtgly', '男');
insert into t_bmfl(bmmc, parentname, IsBase) values('全部', '', 1);
insert into t_store_info(store, parentname, IsBase) values('全部', '', 1);
insert into t_kh_class(khmc, parentname, IsBase) values('全部', '', 1);
insert into t_goods_class(class, parentname, IsBase) values('全部', '', 1);
insert into t_color(color, parentname, IsBase) values('全部', '', 1);
insert into t_cc(cc, parentname, IsBase) values('全部', '', 1);
insert into t_pp(pp, parentname, IsBase) values('全部', '', 1);
insert into t_yh_detail(yhname, qcje, sr, zc, amount) values('现金', 0, 0, 0, 0);
insert into t_price_cl(jgclid, jgcl) values(1, '零售价');
insert into t_price_cl(jgclid, jgcl) values(2, '会员价');
