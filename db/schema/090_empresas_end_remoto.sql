/* The company's other stores whose application servers answer the stock of a
   product (one row per store; rows with INATIVO 'F' are asked). END_POINT is the
   base address of the store's server, API_VERSION the version part of its paths
   ("v1" when empty), USUARIO and SENHA its basic-authentication login. */

CREATE TABLE EMPRESAS_END_REMOTO (
    ID           INTEGER NOT NULL,
    NOME         VARCHAR(30),
    END_POINT    VARCHAR(200),
    API_VERSION  VARCHAR(10),
    USUARIO      VARCHAR(30),
    SENHA        VARCHAR(30),
    INATIVO      CHAR(1) DEFAULT 'F',
    CONSTRAINT PK_EMPRESAS_END_REMOTO PRIMARY KEY (ID)
);
