-- The ZGnOsgar database on PostgreSQL. The SQLite script declares the same
-- column types (blob for bytea).

CREATE TABLE gn_empre (
  cod_empr  smallint     NOT NULL,
  nom_empr  varchar(100) NOT NULL,
  nit_empr  varchar(20),
  bmp_repo  bytea,
  emp_defa  char(1)      NOT NULL DEFAULT 'N',
  PRIMARY KEY (cod_empr)
);

CREATE TABLE gn_arbol (
  cod_empr  smallint    NOT NULL,
  cod_arbo  smallint    NOT NULL,
  nom_arbo  varchar(40),
  ide_arbo  char(2)     NOT NULL,
  can_nive  smallint,
  act_usua  varchar(8),
  act_hora  timestamp,
  act_esta  varchar(1),
  cap_fija  varchar(1),
  PRIMARY KEY (cod_empr, cod_arbo, ide_arbo)
);

-- The primary key is the index on the five columns a node is matched on.
CREATE TABLE gn_nivel (
  cod_empr  smallint    NOT NULL,
  cod_arbo  smallint    NOT NULL,
  ide_arbo  char(2)     NOT NULL,
  num_nive  smallint    NOT NULL,
  cod_nive  smallint    NOT NULL,
  nom_nive  varchar(40),
  ide_nive  integer,
  PRIMARY KEY (cod_empr, cod_arbo, ide_arbo, num_nive, cod_nive)
);

CREATE TABLE gn_osgar (
  cod_empr  smallint    NOT NULL,
  rmt_osgar integer     NOT NULL,
  cod_arbo  smallint,
  ide_arbo  char(2),
  num_nive  smallint,
  cod_nive  smallint,
  ide_nive  integer,
  rmt_ante  integer,
  act_usua  varchar(8),
  act_hora  timestamp,
  act_esta  varchar(1),
  PRIMARY KEY (cod_empr, rmt_osgar)
);

-- The nodes of a tree (by depth for the report's level queries), and the
-- children of a node.
CREATE INDEX ix_gn_osgar_arbol ON gn_osgar (cod_empr, cod_arbo, ide_arbo, num_nive);
CREATE INDEX ix_gn_osgar_ante ON gn_osgar (cod_empr, cod_arbo, ide_arbo, rmt_ante);

-- Program entries: the menu path of each program of the product, one step a row.
CREATE TABLE gn_progr (
  cod_prog  varchar(20) NOT NULL,
  ord_menu  smallint    NOT NULL,
  nom_menu  varchar(60) NOT NULL,
  PRIMARY KEY (cod_prog, ord_menu)
);

INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZTroncal', 1, 'Menú Principal');
INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZTroncal', 2, 'Configuración');
INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZTroncal', 3, 'Definición de Árboles');
INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZGnNivel', 1, 'Menú Principal');
INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZGnNivel', 2, 'Configuración');
INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZGnNivel', 3, 'Definición de Niveles');
INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZGnOsgar', 1, 'Menú Principal');
INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZGnOsgar', 2, 'Configuración');
INSERT INTO gn_progr (cod_prog, ord_menu, nom_menu) VALUES ('ZGnOsgar', 3, 'Asociación de Niveles');
