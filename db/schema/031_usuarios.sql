/* Users, user groups and their rights. Rows of USUARIOS with TIPO 'U' are
   users; TIPO 'G' marks a group (groups are kept by another program of the
   suite; this one only reads them through USUARIOS_GRUPOS).
   ASENHA holds a salted PBKDF2-HMAC-SHA256 hash of the password
   ("pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>"), never the password. */

CREATE GENERATOR USUARIOS_IDGEN;

CREATE TABLE USUARIOS (
    ACODUSUARIO                 SMALLINT NOT NULL,
    ANOMEUSUARIO                VARCHAR(30),
    AENDERECO                   VARCHAR(50),
    ABAIRRO                     VARCHAR(20),
    ACIDADE                     VARCHAR(72),
    AUF                         VARCHAR(2),
    ACEP                        VARCHAR(8),
    AFONE                       VARCHAR(20),
    AEMAIL                      VARCHAR(60),
    COD_MUNICIPIO               VARCHAR(8),
    ASENHA                      VARCHAR(160),
    GFOTO                       BLOB SUB_TYPE 0 SEGMENT SIZE 80,
    LSUPERVISOR                 CHAR(1) DEFAULT 'F',
    LSUPERVISORDECX             CHAR(1) DEFAULT 'F',
    ACODEMPRESA                 VARCHAR(2),
    OBSERVACOES                 BLOB SUB_TYPE 1 SEGMENT SIZE 80,
    INATIVO                     CHAR(1) DEFAULT 'F',
    PROTEGIDO                   CHAR(1) DEFAULT 'F',
    UPDATED                     CHAR(1) DEFAULT 'F',
    LVENDEDOR                   CHAR(1) DEFAULT 'F',
    TIPO                        CHAR(1) DEFAULT 'U',
    COD_VENDEDOR                INTEGER,
    CONSTRAINT PK_USUARIOS PRIMARY KEY (ACODUSUARIO)
);

CREATE INDEX IX_USUARIOS_NOME ON USUARIOS (ANOMEUSUARIO);
CREATE INDEX IX_USUARIOS_EMPRESA ON USUARIOS (ACODEMPRESA, TIPO);

/* Membership of a user in a group (both USUARIOS rows). */
CREATE TABLE USUARIOS_GRUPOS (
    USUARIO_ID                  SMALLINT NOT NULL,
    GRUPO_ID                    SMALLINT NOT NULL,
    CONSTRAINT PK_USUARIOS_GRUPOS PRIMARY KEY (USUARIO_ID, GRUPO_ID),
    CONSTRAINT FK_USUARIOS_GRUPOS_USUARIO FOREIGN KEY (USUARIO_ID) REFERENCES USUARIOS (ACODUSUARIO)
        ON DELETE CASCADE,
    CONSTRAINT FK_USUARIOS_GRUPOS_GRUPO FOREIGN KEY (GRUPO_ID) REFERENCES USUARIOS (ACODUSUARIO)
        ON DELETE CASCADE
);

CREATE INDEX IX_USUARIOS_GRUPOS_GRUPO ON USUARIOS_GRUPOS (GRUPO_ID);

/* Rights of a user or group per program key ("T" grants). */
CREATE TABLE TABPERM (
    ACODUSUARIO                 SMALLINT NOT NULL,
    ACODPROGRAMA                VARCHAR(15) NOT NULL,
    LACESSAR                    CHAR(1) DEFAULT 'F',
    LINCLUIR                    CHAR(1) DEFAULT 'F',
    LGRAVAR                     CHAR(1) DEFAULT 'F',
    LEXCLUIR                    CHAR(1) DEFAULT 'F',
    LCONSULTAR                  CHAR(1) DEFAULT 'F',
    LIMPRIMIR                   CHAR(1) DEFAULT 'F',
    CONSTRAINT PK_TABPERM PRIMARY KEY (ACODUSUARIO, ACODPROGRAMA),
    CONSTRAINT FK_TABPERM_USUARIOS FOREIGN KEY (ACODUSUARIO) REFERENCES USUARIOS (ACODUSUARIO)
        ON DELETE CASCADE
);

/* Wrong passwords in a row of each account (TIPO "U" a user, "V" a
   salesperson), counted by every password box of every station until the
   right one is typed; the wait before the account's next try grows with
   FALHAS. ULTIMA: when the last wrong one was typed. */
CREATE TABLE SENHAS_FALHAS (
    TIPO                        CHAR(1) NOT NULL,
    CODIGO                      INTEGER NOT NULL,
    FALHAS                      INTEGER DEFAULT 0 NOT NULL,
    ULTIMA                      TIMESTAMP,
    CONSTRAINT PK_SENHAS_FALHAS PRIMARY KEY (TIPO, CODIGO)
);

/* The temporary password "Esqueci minha senha" mailed to a user, not used
   yet: its salted hash (the form of ASENHA) and until when it opens the
   logon. It is written before the mail goes, and deleted again when the mail
   server refuses the mail. The user's own password keeps working meanwhile;
   the logon that uses this one makes it the user's password (ASENHA) and
   deletes the row; a logon with his own password, or any change of ASENHA
   (trigger USUARIOS_AU_SENHA), deletes it too; a new request replaces the
   row. */
CREATE TABLE SENHAS_PROVISORIAS (
    ACODUSUARIO                 SMALLINT NOT NULL,
    SENHA                       VARCHAR(160) NOT NULL,
    VALIDADE                    TIMESTAMP NOT NULL,
    CONSTRAINT PK_SENHAS_PROVISORIAS PRIMARY KEY (ACODUSUARIO),
    CONSTRAINT FK_SENHAS_PROVISORIAS_USUARIO FOREIGN KEY (ACODUSUARIO) REFERENCES USUARIOS (ACODUSUARIO)
        ON DELETE CASCADE
);

/* The requests of "Esqueci minha senha" of each user (MOMENTO: when), each
   kept an hour: a user gets only so many temporary passwords an hour,
   whatever station asks. */
CREATE GENERATOR SENHAS_PEDIDOS_IDGEN;

CREATE TABLE SENHAS_PEDIDOS (
    ID                          INTEGER NOT NULL,
    ACODUSUARIO                 SMALLINT NOT NULL,
    MOMENTO                     TIMESTAMP NOT NULL,
    CONSTRAINT PK_SENHAS_PEDIDOS PRIMARY KEY (ID),
    CONSTRAINT FK_SENHAS_PEDIDOS_USUARIO FOREIGN KEY (ACODUSUARIO) REFERENCES USUARIOS (ACODUSUARIO)
        ON DELETE CASCADE
);

CREATE INDEX IX_SENHAS_PEDIDOS_USUARIO ON SENHAS_PEDIDOS (ACODUSUARIO, MOMENTO);

SET TERM ^ ;

/* A password changed by any path voids the temporary one waiting. */
CREATE TRIGGER USUARIOS_AU_SENHA FOR USUARIOS
ACTIVE AFTER UPDATE POSITION 0
AS
BEGIN
  IF (NEW.ASENHA IS DISTINCT FROM OLD.ASENHA) THEN
    DELETE FROM SENHAS_PROVISORIAS WHERE ACODUSUARIO = NEW.ACODUSUARIO;
END^

CREATE TRIGGER USUARIOS_BI FOR USUARIOS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ACODUSUARIO IS NULL) THEN
    NEW.ACODUSUARIO = GEN_ID(USUARIOS_IDGEN, 1);
END^

SET TERM ; ^
