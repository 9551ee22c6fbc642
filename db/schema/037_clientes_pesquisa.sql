/* Columns and indexes the customer screens need. */

/* Delivery routes: the first address of a customer may name the route that
   serves it (the customer registration's route box). */
CREATE TABLE CADROTAS (
    ROTA_ID                     INTEGER NOT NULL,
    DESCRICAO                   VARCHAR(60),
    CONSTRAINT PK_CADROTAS PRIMARY KEY (ROTA_ID)
);

ALTER TABLE CLIENTE ADD ROTA_ID INTEGER;

/* The customer search looks a name up in the name and in the nickname
   ("anome like 'X%' or aapelido like 'X%'"): both need an index for the
   server to read only the matching rows. */
CREATE INDEX IX_CLIENTE_APELIDO ON CLIENTE (AAPELIDO);

/* The search by phone looks in the mobile and the phone ("acelular like 'X%'
   or afone like 'X%'"). */
CREATE INDEX IX_CLIENTE_FONE ON CLIENTE (AFONE);
CREATE INDEX IX_CLIENTE_CELULAR ON CLIENTE (ACELULAR);
