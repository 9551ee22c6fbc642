/* System log: one row per business event a supervisor may want to audit
   (finalisations, deletions, reversals, cancellations, authorisations...),
   with the user, the station, the date and the time. */

CREATE GENERATOR LOG_SYS_IDGEN;

CREATE TABLE LOG_SYS (
    ID              INTEGER NOT NULL,
    DATA            DATE,
    HORA            TIME,
    OBSERVACOES     VARCHAR(200),
    ACODUSUARIO     INTEGER,
    TIPO            CHAR(2),
    SESTACAO        INTEGER,
    ARQ_XML         BLOB SUB_TYPE 1 SEGMENT SIZE 80,
    CONSTRAINT PK_LOG_SYS PRIMARY KEY (ID)
);

CREATE INDEX IDX_LOG_SYS_DATA ON LOG_SYS (DATA);
