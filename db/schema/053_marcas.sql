/* Product brands: PRODUTOS.MARCA_ID points at a row here; PRODUTOS.MARCA keeps
   the older free-text brand. */

CREATE TABLE MARCAS (
    ID                          INTEGER NOT NULL,
    DESCRICAO                   VARCHAR(60),
    CONSTRAINT PK_MARCAS PRIMARY KEY (ID)
);
