create table t_jbsz(ID integer primary key autoincrement, BBH varchar(10));
insert into t_jbsz(BBH) values('235');
