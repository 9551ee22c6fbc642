/* Delivery routes: the first address of a customer may name the route that
   serves it (the customer registration's route box). */
CREATE TABLE CADROTAS (
    ROTA_ID                     INTEGER NOT NULL,
    DESCRICAO                   VARCHAR(60),
    CONSTRAINT PK_CADROTAS PRIMARY KEY (ROTA_ID)
);

ALTER TABLE CLIENTE ADD ROTA_ID INTEGER;
